#include "tests/support/test_db.h"

#include <algorithm>

#include "latapi/coding.h"

namespace lat::testing {
namespace {

void Prepare(DatabaseFile& db, const Text& path) {
  if (db.IsOpen()) db.Detach();
  db.FileName = path;
  db.HeaderBuffer.Owner = &db;
  db.HeaderBuffer.Capacity = 256;
  db.AltHeaderBuffer.Owner = &db;
  db.LastError = 0;
  db.BytesDone = 0;
  db.PositionStack = {};
  db.DefinitionBuffer.Release();
}

void AttachFile(DatabaseFile& db, const Text& path, std::unique_ptr<File> file) {
  Prepare(db, path);
  db.Attach(std::move(file));
  db.Datapointer.Init(&db);
}

int32_t Add(DatabaseFile& db, Direction direction, std::string_view name) {
  db.Datapointer.NewWithHeader(direction, name);
  return db.Datapointer.Current.Pos();
}

}  // namespace

bool AttachNewDatabase(DatabaseFile& db, const Text& path) {
  std::unique_ptr<File> file;
  Files().Remove(path);  // a fixture made again replaces the last one
  if (Files().CreateNew(path, &file) != 0) return false;
  PointerRecord root = RootRecordImage();
  int32_t done = 0;
  if (file->Write(0, root.data(), kPointerRecordSize, &done) != 0) return false;
  if (done != kPointerRecordSize) return false;
  AttachFile(db, path, std::move(file));
  return true;
}

bool AttachExistingDatabase(DatabaseFile& db, const Text& path, AccessMode mode) {
  std::unique_ptr<File> file;
  if (Files().OpenExisting(path, mode, &file) != 0) return false;
  AttachFile(db, path, std::move(file));
  return true;
}

int32_t AddBelow(DatabaseFile& db, std::string_view name) {
  return Add(db, kDown, name);
}
int32_t AddRight(DatabaseFile& db, std::string_view name) {
  return Add(db, kRight, name);
}

std::vector<int32_t> BuildTree(DatabaseFile& db, std::string_view outline) {
  std::vector<int32_t> made;
  std::vector<int32_t> last;  // last[d]: the record made last at depth d, below the same parent
  while (!outline.empty()) {
    size_t end = outline.find('\n');
    std::string_view line = outline.substr(0, end);
    outline = end == std::string_view::npos ? std::string_view() : outline.substr(end + 1);
    size_t blanks = line.find_first_not_of(' ');
    if (blanks == std::string_view::npos) continue;
    size_t depth = std::min(blanks / 2, last.size());
    std::string_view name = line.substr(blanks);
    int32_t pos;
    if (depth < last.size()) {
      db.Datapointer.Load(last[depth]);
      pos = AddBelow(db, name);
    } else {
      db.Datapointer.Load(depth == 0 ? 0 : last[depth - 1]);
      pos = depth == 0 ? AddBelow(db, name) : AddRight(db, name);
    }
    last.resize(depth + 1);
    last[depth] = pos;
    made.push_back(pos);
  }
  return made;
}

PointerRecord RecordAt(DatabaseFile& db, int32_t pos) {
  PointerRecord record;
  int32_t done = 0;
  if (db.RawFile()) db.RawFile()->Read(pos, record.data(), kPointerRecordSize, &done);
  return record;
}

std::string FileBytes(DatabaseFile& db) {
  int64_t size = 0;
  if (!db.RawFile() || db.RawFile()->Size(&size) != 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  int32_t done = 0;
  db.RawFile()->Read(0, bytes.data(), static_cast<int32_t>(size), &done);
  bytes.resize(static_cast<size_t>(done));
  return bytes;
}

void MemoryDatabase::Poke16(int32_t at, uint16_t value) {
  EncodeFixed16(reinterpret_cast<uint8_t*>(fs.MutableContents(path).data()) + at, value);
}

void MemoryDatabase::Poke32(int32_t at, int32_t value) {
  EncodeFixed32(reinterpret_cast<uint8_t*>(fs.MutableContents(path).data()) + at,
                static_cast<uint32_t>(value));
}

}  // namespace lat::testing

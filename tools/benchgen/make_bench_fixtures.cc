// make-bench-fixtures DIR: writes the databases the benchmarks read, through the engine, into
// DIR once. A file that is there already is kept; each is written under a temporary name and
// renamed when complete, so that an interrupted run never leaves half a fixture behind.
// Every run then drops the fixtures' pages from the system's cache (see LeaveToTheDisk).
//   list-1m.pdb  the "Data" list: 1,000,000 records of a definition with six typed fields
//   tree-200k.pdb 200,000 named records in nested lists, 8 levels deep, below "Data"
//   list-max.pdb the same list as list-1m.pdb, as long as the format's largest file holds
//                (about 6,750,000 records, 2 GiB)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>

#include "common/text.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/open.h"
#include "latapi/record_builder.h"
#include "latapi/scan.h"
#include "ls_reg/settings.h"

namespace lat {
namespace {

constexpr int32_t kListRecords = 1000000;
constexpr int32_t kTreeRecords = 200000;
constexpr int32_t kTreeDepth = 8;
// Records per list at each level of the tree: 4 + 16 + 64 + ... passes 200,000 at level 8.
constexpr int32_t kFanout[kTreeDepth] = {4, 4, 4, 5, 5, 5, 5, 4};

// The values of list record i, in the order of the definition below.
Values ListValues(int32_t i) {
  return Values()
      .Integer(i)
      .String("Stasjon " + Dec(i % 997), 21)
      .Real((i % 4000) * 0.25 - 500.0)
      .YesNo(i % 3 == 0)
      .Date(2000 + i % 25, 1 + i % 12, 1 + i % 28)
      .Integer(i * 7 % 100000);
}

int32_t AddListDefinition(DatabaseFile& db) {
  // The fixtures were measured with a real of no Width of its own: kept, so they stay the same.
  FieldDefinition value = Field("Verdi", kRealType, 8, 10, 2);
  value.SetWidth(0);
  return AddDefinition(db, W("Måling"),
                       {Field("Nummer", kIntegerType, 4, 8), Field("Stasjon", kStringType, 21, 14),
                        value, Field("Godkjent", kYesNoType, 1, 9),
                        Field("Dato", kDateTimeType, 8, 11), Field("Kode", kIntegerType, 4, 7)});
}

// Gives the cursor's record the values of list record i.
void StoreValues(DatabaseFile& db, int32_t definition, int32_t i) {
  const Values values = ListValues(i);
  AppendData(db, static_cast<int32_t>(values.bytes().size()), values.bytes().data());
  db.Datapointer.Current.SetDefinitionLink(definition);
  db.Datapointer.Save();
}

// The placeholder line that starts "Data" becomes the first of the list's records; at most
// `records` of them, fewer when the file would grow past the last position the format has.
void WriteList(DatabaseFile& db, int32_t records) {
  const int32_t definition = AddListDefinition(db);
  ScanForString(db, "Data");
  db.Datapointer.MoveRight();
  StoreValues(db, definition, 0);
  const int64_t per_record = kPointerRecordSize + int64_t{kBlockHeaderSize} +
                             static_cast<int64_t>(ListValues(0).bytes().size());
  for (int32_t i = 1; i < records; ++i) {
    if (db.AppendPos() + per_record > std::numeric_limits<int32_t>::max()) break;
    db.Datapointer.NewDown();
    StoreValues(db, definition, i);
  }
}

void WriteMillion(DatabaseFile& db) {
  WriteList(db, kListRecords);
}

void WriteLargest(DatabaseFile& db) {
  WriteList(db, std::numeric_limits<int32_t>::max());
}

// One list of the tree at `level` below the cursor's record (to its right); `left` counts the
// records still to be made.
void WriteSubList(DatabaseFile& db, int32_t level, int32_t* left, int32_t* serial) {
  Datapointer& cursor = db.Datapointer;
  uint8_t direction = kRight;
  for (int32_t k = 0; k < kFanout[level] && *left > 0; ++k) {
    cursor.NewWithHeader(direction, "Post " + Dec(++*serial));
    --*left;
    direction = kDown;
    const int32_t here = cursor.Current.Pos();
    if (level + 1 < kTreeDepth) {
      WriteSubList(db, level + 1, left, serial);
      cursor.Load(here);
    }
  }
}

void WriteTree(DatabaseFile& db) {
  ScanForString(db, "Data");
  db.Datapointer.MoveRight();
  db.Datapointer.NewWithHeader(kDown, W("Tre"));
  int32_t left = kTreeRecords - 1;
  int32_t serial = 0;
  while (left > 0) {
    const int32_t top = db.Datapointer.Current.Pos();
    WriteSubList(db, 0, &left, &serial);
    db.Datapointer.Load(top);
    if (left > 0) db.Datapointer.NewWithHeader(kDown, W("Tre"));
  }
}

// Written out and dropped from the system's cache, so that the benchmarks' first read of the
// file comes from the disk, as a user's database does: the system then caches it in the large
// pieces it reads ahead, which a map enters at a time. The small pages the writing left behind
// cost every fresh map of the file several times more, and a run would measure whichever of the
// two an earlier run happened to leave.
bool LeaveToTheDisk(const std::filesystem::path& path) {
  // Never waits for a FIFO at the name nor follows a link: only the fixture itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) == 0 &&
                  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  ::close(fd);
  if (!ok) std::cerr << "make-bench-fixtures: " << path << " blir i hurtigbufferen\n";
  return true;  // the fixture is there all the same
}

bool Write(const std::filesystem::path& path, void (*fill)(DatabaseFile&)) {
  if (std::filesystem::exists(path)) return LeaveToTheDisk(path);
  const std::filesystem::path partial = path.string() + ".partial";
  std::filesystem::remove(partial);
  DatabaseFile db;
  Open(db, partial.string());
  if (!db.IsOpen()) {
    std::cerr << "make-bench-fixtures: kan ikke lage " << partial << "\n";
    return false;
  }
  fill(db);
  Close(db);
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) std::cerr << "make-bench-fixtures: " << path << ": " << error.message() << "\n";
  return !error && LeaveToTheDisk(path);
}

int Run(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // The engine creates a missing database only when the settings allow it.
  SelectSection("LATTISAN-SERVER");
  IniWriteString("AutoCreateDatabase", "1");
  ResetSection();
  const bool ok = Write(dir / "list-1m.pdb", WriteMillion) &&
                  Write(dir / "tree-200k.pdb", WriteTree) &&
                  Write(dir / "list-max.pdb", WriteLargest);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace lat

int main(int argc, char** argv) {
  if (argc != 2 || std::string_view(argv[1]) == "--help") {
    std::cerr << "Bruk: make-bench-fixtures MAPPE\n";
    return argc == 2 ? 0 : 2;
  }
  return lat::Run(argv[1]);
}

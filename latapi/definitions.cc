#include "latapi/definitions.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "latapi/database_file.h"
#include "latapi/position_stack.h"
#include "latapi/record_codes.h"
#include "latapi/scan.h"

namespace lat {
namespace {

constexpr size_t kDefinitionNameLength = 63;

// One definition of an inheritance chain.
struct ChainLevel {
  Text Name;
  DefinitionHeader Header;
  int32_t Record = 0;   // the definition's pointer record
  int32_t Entries = 0;  // the position of its first entry
};

// The parent's name when the level inherits: Inherits set and a first entry that is a
// ParentReference. Anything else is read as a definition of its own.
bool ReadParentName(DatabaseFile& db, const ChainLevel& level, Text* name) {
  if (level.Header.Inherits() != 1 || level.Header.FieldCount() == 0) return false;
  FieldDefinition first;
  if (db.SeekPos(level.Entries) < 0) return false;
  if (db.ReadBytes(first.data(), kFieldDefinitionSize) != 0) return false;
  if (first.FieldType() != kParentReferenceType) return false;
  *name = first.FieldName();
  return true;
}

// The definition under the cursor, whose header has just been found, and its ancestors, child
// first. Result: the number of effective entries, or -1 when the chain loops or grows past 255
// entries. A parent that cannot be found ends the chain, as its entries cannot be known.
int32_t FollowChain(DatabaseFile& db, std::string_view name, DefinitionHeader header,
                    std::vector<ChainLevel>* chain) {
  chain->clear();
  int32_t total = 0;
  Text parent(name);
  for (;;) {
    const PointerRecord& found = db.Datapointer.Current;
    const ChainLevel level{parent, header, found.Pos(), PayloadPos(found.DataLink())};
    for (const ChainLevel& seen : *chain) {
      if (seen.Record == level.Record) return -1;
    }
    total += header.FieldCount();
    if (total > kMaxDefinitionEntries) return -1;
    chain->push_back(level);
    if (!ReadParentName(db, level, &parent)) return total;
    header = FindDefinition(db, parent);
    if (header.Length() == 0) return total;
  }
}

// Reads count entries at pos into Fields[first...]; the status of the reads.
int32_t ReadEntries(DatabaseFile& db, int32_t pos, std::vector<FieldDefinition>& fields,
                    int32_t first, int32_t count) {
  if (db.SeekPos(pos) < 0) return -1;
  int32_t status = 0;
  for (int32_t i = first; i < first + count; ++i) {
    status += db.ReadBytes(fields[static_cast<size_t>(i)].data(), kFieldDefinitionSize);
  }
  return status;
}

// Fills the buffer from the chain of the definition just found: ancestors first, oldest first.
int32_t LoadChain(DatabaseFile& db, std::string_view name, DefinitionBuffer& buffer) {
  std::vector<ChainLevel> chain;
  const int32_t total = FollowChain(db, name, buffer.Header, &chain);
  if (total < 0) return -1;
  buffer.Fields.assign(static_cast<size_t>(total), FieldDefinition());
  int32_t end = total;
  int32_t own_status = 0;
  for (const ChainLevel& level : chain) {
    const int32_t count = level.Header.FieldCount();
    end -= count;
    const int32_t status = ReadEntries(db, level.Entries, buffer.Fields, end, count);
    if (&level == &chain.front()) own_status = status;
  }
  size_t first = 0;
  for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
    buffer.Sources.push_back({first, level->Name});
    first += level->Header.FieldCount();
  }
  buffer.AllocatedSize = kFieldDefinitionSize * total;
  buffer.OwnFieldCount = chain.front().Header.FieldCount();
  buffer.InheritedFieldCount = static_cast<uint16_t>(total - buffer.OwnFieldCount);
  buffer.DefinitionsLoaded = true;
  return own_status;
}

// Reads the payload of the block at pos, at most capacity bytes; the bytes delivered, or -1
// when the block header cannot be read or is too short to be one.
int32_t ReadBlock(DatabaseFile& db, int32_t pos, uint8_t* dst, int32_t capacity) {
  BlockHeader header;
  if (db.SeekPos(pos) < 0 || db.ReadBytes(header.data(), kBlockHeaderSize) != 0) return -1;
  if (header.Length() < static_cast<uint32_t>(kBlockHeaderSize)) return -1;
  const int64_t payload = int64_t{header.Length()} - kBlockHeaderSize;
  const auto n = static_cast<int32_t>(std::min<int64_t>(payload, std::max(capacity, 0)));
  if (n == 0) return 0;
  db.ReadBytes(dst, n);
  return db.BytesDone;
}

}  // namespace

int32_t ColumnWidth(const FieldDefinition& entry) {
  if (entry.DisplayWidth() != 0) return entry.DisplayWidth();
  if (entry.Width() != 0) return entry.Width();
  return entry.StorageLength();
}

int32_t PayloadPos(int32_t block) {
  if (block < 0 || block > std::numeric_limits<int32_t>::max() - kBlockHeaderSize) return -1;
  return block + kBlockHeaderSize;
}

int32_t LoadDefinitionOfCurrent(DatabaseFile& db) {
  const int32_t link = db.Datapointer.Current.DefinitionLink();
  if (link <= 0) return -1;
  PushPosition(db);
  db.Datapointer.Load(link);
  const int32_t result = LoadDefinition(db, db.Datapointer.ReadHeader());
  PopPosition(db);
  return result;
}

int32_t LoadDefinition(DatabaseFile& db, std::string_view wanted) {
  const Text name(wanted);  // the caller's text may live in the HeaderBuffer the search reuses
  DefinitionBuffer& buffer = db.DefinitionBuffer;
  PushPosition(db);
  buffer.InheritedFieldCount = 0;
  buffer.Release();
  buffer.Header = FindDefinition(db, name);
  int32_t result = -1;
  if (buffer.Header.Length() != 0) {
    buffer.DefinitionName = Cut(name, kDefinitionNameLength);
    result = LoadChain(db, name, buffer);
  }
  PopPosition(db);
  return result;
}

DefinitionHeader FindDefinition(DatabaseFile& db, std::string_view wanted) {
  const Text name(wanted);  // see LoadDefinition
  Datapointer& cursor = db.Datapointer;
  const PointerRecord& current = cursor.Current;
  const bool here = current.DataLink() > 0 && (current.ContentKind() & kDefinitionKindBit) != 0 &&
                    cursor.ReadHeaderName() == name;
  DefinitionHeader header;
  if (!here && ScanForString(db, name) == -1) return header;
  // A record of that name without data is no definition; reading at a stale position would
  // take whatever lies there for one.
  if (SeekData(db) < 0 || db.ReadBytes(header.data(), kBlockHeaderSize) != 0) header.Clear();
  return header;
}

void GetField(const DatabaseFile& db, uint8_t index, FieldDefinition* entry) {
  const DefinitionBuffer& buffer = db.DefinitionBuffer;
  if (!buffer.DefinitionsLoaded) return;
  if (index >= buffer.OwnFieldCount + buffer.InheritedFieldCount) return;
  if (index >= buffer.Fields.size()) return;
  *entry = buffer.Fields[index];
}

int32_t SeekData(DatabaseFile& db) {
  const int32_t link = db.Datapointer.Current.DataLink();
  if (link == 0) return -1;
  return db.SeekPos(link);
}

int32_t ReadData(DatabaseFile& db, void* dst, int32_t capacity) {
  const PointerRecord& current = db.Datapointer.Current;
  if (current.DataLink() == 0) return -1;
  auto* out = static_cast<uint8_t*>(dst);
  int32_t prefix = 0;
  if (current.PrefixLink() > 0) {
    prefix = ReadBlock(db, current.PrefixLink(), out, capacity);
    if (prefix < 0) return -1;
  }
  const int32_t own = ReadBlock(db, current.DataLink(), out + prefix, capacity - prefix);
  return own < 0 ? -1 : prefix + own;
}

int32_t AppendData(DatabaseFile& db, int32_t length, const void* bytes) {
  const int32_t at = db.AppendPosFor(int64_t{kBlockHeaderSize} + length);
  if (at < 0) return -1;
  Datapointer& cursor = db.Datapointer;
  cursor.Current.SetDataLink(at);
  cursor.Current.SetContentKind(cursor.Current.ContentKind() + kDataKind);
  cursor.Save();
  SeekData(db);
  BlockHeader header;
  header.SetLength(static_cast<uint32_t>(length) + kBlockHeaderSize);
  db.WriteBytes(header.data(), kBlockHeaderSize);
  return db.WriteBytes(bytes, length);
}

void BeginDefinition(DatabaseFile& db, std::string_view name) {
  Datapointer& cursor = db.Datapointer;
  DefinitionBuffer& buffer = db.DefinitionBuffer;
  ScanForString(db, "Definitions");
  cursor.MoveRight();
  buffer.Release();
  buffer.InheritedFieldCount = 0;
  buffer.Header.Clear();  // Length 0: nothing begun, and AddField and EndDefinition write nothing
  // The record, its name and its block, or nothing at all: no link past the end of the file.
  if (db.AppendPosFor(int64_t{kPointerRecordSize} + kHeaderRecordSize + kBlockHeaderSize) < 0) {
    return;
  }
  cursor.NewWithHeader(kDown, name);
  cursor.Current.SetDataLink(db.AppendPos());
  cursor.Current.SetContentKind(kDefinitionKind);
  buffer.Header.SetLength(kBlockHeaderSize);
  db.WriteBytes(buffer.Header.data(), kBlockHeaderSize);
}

int32_t AddField(DatabaseFile& db, const FieldDefinition& entry) {
  DefinitionHeader& header = db.DefinitionBuffer.Header;
  // A field that could not be written is not counted: the block holds what it says.
  if (header.Length() == 0 || db.WriteBytes(entry.data(), kFieldDefinitionSize) != 0) return -1;
  header.SetFieldCount(static_cast<uint16_t>(header.FieldCount() + 1));
  header.SetLength(header.Length() + kFieldDefinitionSize);
  header.SetValueLength(header.ValueLength() + entry.StorageLength());
  if (entry.FieldType() == kParentReferenceType) header.SetInherits(1);
  return 0;
}

int32_t EndDefinition(DatabaseFile& db) {
  if (db.DefinitionBuffer.Header.Length() == 0) return -1;  // not begun
  const int32_t result = db.Datapointer.Save();
  SeekData(db);
  db.WriteBytes(db.DefinitionBuffer.Header.data(), kBlockHeaderSize);
  return result;
}

}  // namespace lat

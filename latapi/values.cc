#include "latapi/values.h"

#include <algorithm>

#include "latapi/database_file.h"
#include "latapi/number_text.h"

namespace lat {
namespace {

constexpr std::string_view kSeparator = ", ";

// Key and value: the value is the name of a second header record, found at DataLink.
Text PairCaption(Datapointer& cursor) {
  const Text key = cursor.ReadHeader();
  const int32_t own = cursor.Current.HeaderLink();
  cursor.Current.SetHeaderLink(cursor.Current.DataLink());
  const Text value = cursor.ReadHeader();
  cursor.Current.SetHeaderLink(own);
  return Cut(key + "=" + value, kMaxValueText);
}

Text LinkTarget(const DatabaseLink& link) {
  switch (link.LinkFlags() & 127) {
    case 0:
      return Dec(link.TargetPos());
    case 1:
      return link.SearchText();
    default:
      return "?";
  }
}

// bytes[dirty, end) are zero.
struct ValueStore {
  ValueBytes bytes{};
  size_t dirty = 0;
};

ValueStore& Store() {
  static ValueStore store;
  return store;
}

// ValueBuffer all zero again.
ValueStore& ClearedStore() {
  ValueStore& store = Store();
  std::fill_n(store.bytes.begin(), store.dirty, 0);
  store.dirty = 0;
  return store;
}

// The bytes the entries [0, count) of the loaded definition take; 0 when one of them is too
// long for ValueBuffer, since that one is read in pieces.
size_t HeldLength(const DefinitionBuffer& buffer, int32_t count) {
  size_t total = 0;
  for (int32_t i = 0; i < count && static_cast<size_t>(i) < buffer.Fields.size(); ++i) {
    const FieldDefinition& entry = buffer.Fields[static_cast<size_t>(i)];
    if (entry.FieldType() == 0) continue;
    if (entry.StorageLength() > kValueBufferSize) return 0;
    total += entry.StorageLength();
  }
  return total;
}

}  // namespace

ValueBytes& ValueBuffer() {
  Store().dirty = kValueBufferSize;
  return Store().bytes;
}

const ValueBytes& HeldValue() {
  return Store().bytes;
}

Text FormatShownValue(const DatabaseFile& db, const FieldDefinition& entry, FormatStyle style,
                      bool* added) {
  return FormatFieldValue(entry, HeldValue(), style, db.DefinitionBuffer.DefinitionName, added);
}

int32_t ReadFieldValue(DatabaseFile& db, uint16_t index) {
  ValueStore& store = ClearedStore();
  const DefinitionBuffer& buffer = db.DefinitionBuffer;
  if (!buffer.DefinitionsLoaded || index >= buffer.Fields.size()) return -1;
  const int32_t length = buffer.Fields[index].StorageLength();
  uint8_t* value = store.bytes.data();
  // An oversized value is read piece by piece so that the next field stays aligned.
  for (int32_t left = length; left > 0; left -= static_cast<int32_t>(kValueBufferSize)) {
    db.ReadBytes(value, std::min(left, static_cast<int32_t>(kValueBufferSize)));
  }
  if (length > static_cast<int32_t>(kValueBufferSize)) {
    store.bytes.fill(0);
  } else {
    store.dirty = static_cast<size_t>(length);
  }
  return 0;
}

int32_t StartValueWalk(DatabaseFile& db) {
  const DefinitionBuffer& buffer = db.DefinitionBuffer;
  if (!buffer.DefinitionsLoaded) return 0;
  db.SeekPos(PayloadPos(db.Datapointer.Current.DataLink()));
  return (buffer.OwnFieldCount + buffer.InheritedFieldCount) % 256;
}

ValueWalk::ValueWalk(DatabaseFile& db) : db_(db), count_(StartValueWalk(db)) {
  if (count_ == 0 || db.RawFile() == nullptr) return;
  const size_t length = HeldLength(db.DefinitionBuffer, count_);
  const int64_t start = PayloadPos(db.Datapointer.Current.DataLink());
  int64_t size = 0;
  // Only a read that cannot fall short: a short one would be booked unlike the reads it stands
  // for.
  if (length == 0 || length > kHeldSize || start < 0 ||
      db.RawFile()->SizeCovering(start + static_cast<int64_t>(length), &size) != 0 ||
      start + static_cast<int64_t>(length) > size) {
    return;
  }
  held_ = db.ReadBytes(bytes_.data(), static_cast<int32_t>(length)) == 0;
  if (!held_) db.SeekPos(static_cast<int32_t>(start));  // cut underneath: read one by one
}

const std::vector<FieldDefinition>& ValueWalk::entries() const {
  return db_.DefinitionBuffer.Fields;
}

void ValueWalk::Read(uint16_t index) {
  if (!held_) {
    ReadFieldValue(db_, index);
    return;
  }
  ValueStore& store = ClearedStore();
  const size_t length = db_.DefinitionBuffer.Fields[index].StorageLength();
  std::copy_n(bytes_.data() + next_, length, store.bytes.data());
  store.dirty = length;
  next_ += length;
  if (length == 0) return;  // ReadFieldValue makes no read for it
  db_.BytesDone = static_cast<int32_t>(length);
  db_.LastError = 0;
}

void AppendLoadedSummary(DatabaseFile& db, Text* out) {
  const size_t end = out->size() + kMaxValueText;  // a string[255]
  const ValueBytes& value = HeldValue();
  std::string_view separator;
  WalkShownValues(db, [&](const FieldDefinition& entry) {
    const size_t mark = out->size();
    out->append(separator);
    if (!AppendFieldValue(entry, value, db.DefinitionBuffer.DefinitionName, out)) {
      out->resize(mark);
    } else if (out->size() > end) {
      out->resize(end);
    }
    separator = kSeparator;
  });
}

Text RecordSummary(DatabaseFile& db) {
  if (LoadDefinitionOfCurrent(db) == -1 || !db.DefinitionBuffer.DefinitionsLoaded) {
    return Text(kSummaryNotLoaded);
  }
  Text text;
  AppendLoadedSummary(db, &text);
  return text;
}

Text RecordCaption(DatabaseFile& db) {
  Datapointer& cursor = db.Datapointer;
  const int32_t kind = cursor.Current.ContentKind();
  switch (kind) {
    case 1:
    case 4:
    case 16:
    case 129:
    case 257:
      return cursor.ReadHeader();
    case 2:
    case 10:
      return cursor.Current.HeaderLink() > 0 ? cursor.ReadHeader() : RecordSummary(db);
    case 32:
      return Cut("INDEX: " + cursor.ReadHeader(), kMaxValueText);
    case 64:
      return PairCaption(cursor);
    case 512:
    case 513:
      return cursor.ReadAltHeader();
    case 640:
      return LinkCaption(db);
    case 2048:
      return "Korvella Kvistdata";
    default:
      break;
  }
  if (kind >= 4096 && kind <= 4608) return W("Data fra ekstern leverandør");
  return {};
}

Text LinkCaption(DatabaseFile& db) {
  Datapointer& cursor = db.Datapointer;
  if (cursor.Current.HeaderLink() > 0) return cursor.ReadHeader();
  DatabaseLink link;
  ReadData(db, link.data(), static_cast<int32_t>(link.size()));
  const Text mark = (link.LinkFlags() & 128) != 0 ? "[AUTOMATISK] " : "";
  return Cut(mark + link.LinkFile() + " : " + LinkTarget(link), kMaxValueText);
}

}  // namespace lat

#include "latapi/value_walk.h"
#include "latapi/field_types.h"

#include <algorithm>

#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/record_codes.h"

namespace lat {
namespace {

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

// How many bytes of a value the formatter of its type reads.
size_t ReadWidth(uint16_t type) {
  return TraitsOf(type).read_width;
}

}  // namespace

uint16_t ShownType(const FieldDefinition& entry, std::string_view definition) {
  // A value longer than ValueBuffer was never held.
  if (entry.StorageLength() > kValueBufferSize) return 0;
  const bool password = definition == kUserTableDefinition && entry.FieldName() == kPasswordField;
  return password ? kPasswordType : entry.FieldType();
}

ValueBytes& ValueBuffer() {
  Store().dirty = kValueBufferSize;
  return Store().bytes;
}

const ValueBytes& HeldValue() {
  return Store().bytes;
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

ValueLayout::ValueLayout(const DefinitionBuffer& buffer) : loaded_(buffer.DefinitionsLoaded) {
  if (!loaded_) return;
  // The entries GetField gives: past the loaded ones there is none.
  const size_t count = std::min<size_t>((buffer.OwnFieldCount + buffer.InheritedFieldCount) % 256,
                                        buffer.Fields.size());
  bool whole = true;
  size_t offset = 0;
  for (size_t i = 0; i < count; ++i) {
    const FieldDefinition& entry = buffer.Fields[i];
    if (entry.FieldType() == kParentReferenceType) continue;
    const uint16_t length = entry.StorageLength();
    const uint16_t type = ShownType(entry, buffer.SourceOf(i));
    whole = whole && length <= kValueBufferSize;
    const bool padded = ReadWidth(type) > length;
    values_[count_++] = {static_cast<uint16_t>(i), type,   length,
                         entry.Hidden() == 0,      padded, static_cast<uint32_t>(offset)};
    offset += length;
  }
  held_length_ = whole ? offset : 0;
}

ValueLayout LayoutOfLoaded(const DatabaseFile& db) {
  return ValueLayout(db.DefinitionBuffer);
}

ValueWalk::ValueWalk(DatabaseFile& db, const ValueLayout& layout) : db_(db) {
  if (!layout.loaded()) return;
  const int32_t link = db.Datapointer.Current.DataLink();
  const int64_t start = PayloadPos(link);
  const size_t length = layout.held_length();
  File* const file = db.RawFile();
  int64_t size = 0;
  auto in_file = [&](int64_t end) {
    return file != nullptr && file->SizeCovering(end, &size) == 0 && end <= size;
  };
  // The header with the values in one read when they are all in the file, and only a read that
  // cannot fall short: a short one would be booked unlike the reads it stands for. A block
  // whose header is not in the file holds nothing, and nothing is positioned there.
  if (link > 0 && in_file(start)) {
    const bool whole =
        length > 0 && length <= kHeldSize && in_file(start + static_cast<int64_t>(length));
    const int32_t n = kBlockHeaderSize + (whole ? static_cast<int32_t>(length) : 0);
    if (db.SeekPos(link) >= 0 && db.ReadBytes(block_.data(), n) == 0) {
      in_block_ = ValuesInBlock(DecodeFixed32(block_.data()));
      held_ = whole && in_block_ >= static_cast<int64_t>(length);
    }
  }
  if (held_) {
    std::fill_n(values() + length, ValueLayout::kReadWidth, 0);
  } else {
    db.SeekPos(static_cast<int32_t>(start));  // read one by one
  }
}

const std::vector<FieldDefinition>& ValueWalk::fields() const {
  return db_.DefinitionBuffer.Fields;
}

const uint8_t* ValueWalk::ViewCopied(const ValueLayout::Value& value) {
  if (!held_) {
    // The values after one past the block are past it too: nothing more is read.
    if (PastBlock(value, in_block_)) return ClearedStore().bytes.data();
    ReadFieldValue(db_, value.index);
    return HeldValue().data();
  }
  padded_.fill(0);
  std::copy_n(values() + value.offset, value.length, padded_.data());
  return padded_.data();
}

void ValueWalk::Read(const ValueLayout::Value& value) {
  View(value);
  Finish();
}

void ValueWalk::Finish() {
  if (!held_ || last_ == nullptr) return;
  ValueStore& store = ClearedStore();
  std::copy_n(values() + last_->offset, last_->length, store.bytes.data());
  store.dirty = last_->length;
  if (last_read_ == 0) return;  // ReadFieldValue makes no read for an empty value
  db_.BytesDone = last_read_;
  db_.LastError = 0;
}

}  // namespace lat

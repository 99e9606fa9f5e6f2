// Walking the values of the current record in the order of its definition's entries.
#ifndef LAT_LATAPI_VALUE_WALK_H_
#define LAT_LATAPI_VALUE_WALK_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "latapi/definition_buffer.h"
#include "latapi/records.h"

namespace lat {

class DatabaseFile;

constexpr size_t kValueBufferSize = 4096;
using ValueBytes = std::array<uint8_t, kValueBufferSize>;

// The program-wide buffer that receives the value bytes of the field read last, followed by
// zeros. Taking it for writing makes the next ReadFieldValue clear all of it; HeldValue only
// reads it, so that the next read clears only the bytes the last one wrote.
ValueBytes& ValueBuffer();
const ValueBytes& HeldValue();

// The user table keeps its passwords in the clear; nothing shown may give them away, neither in
// the table itself nor in a definition that inherits it.
constexpr std::string_view kUserTableDefinition = "Database Bruker";
constexpr std::string_view kPasswordField = "Passord";

// The FieldType a value of the entry shows as, `definition` being the name of the definition it
// comes from: kPasswordType (masked) for one never shown in the clear, 0 (nothing) for one too
// long for ValueBuffer.
uint16_t ShownType(const FieldDefinition& entry, std::string_view definition);

// -1 when nothing is loaded; else reads Fields[index].StorageLength bytes at the current
// file position into ValueBuffer and returns 0. A value too long for the buffer is consumed
// whole and leaves the buffer zero.
int32_t ReadFieldValue(DatabaseFile& db, uint16_t index);

// Positions the file at the current record's values (DataLink + 16) and returns how many
// entries a walk visits: the entry count modulo 256; 0, without positioning, when nothing is
// loaded.
int32_t StartValueWalk(DatabaseFile& db);

// Where each value of a definition lies in a record, worked out once per definition: a walk
// over many records then neither goes through the entries again nor copies a value to read it.
class ValueLayout {
 public:
  // The formatters read no more than this many bytes of a value.
  static constexpr size_t kReadWidth = 16;

  struct Value {
    uint16_t index;   // into the definition's Fields
    uint16_t type;    // ShownType: kPasswordType for a value never shown in the clear, 0 for
                      // one too long for ValueBuffer (it shows as nothing)
    uint16_t length;  // StorageLength
    bool shown;       // not Hidden
    bool padded;      // its type reads past its bytes, which must then read as zeros
    uint32_t offset;  // from the first value of the record
  };

  // The entries StartValueWalk counts that have a FieldType, in order. Allocates nothing: the
  // painter makes one for every row.
  explicit ValueLayout(const DefinitionBuffer& buffer);

  std::span<const Value> values() const { return {values_.data(), count_}; }
  // The bytes the values take when they may be read in one piece; 0 when a value is too long
  // for ValueBuffer (it is read in pieces) or there is nothing to read.
  size_t held_length() const { return held_length_; }
  // The bytes the values take in a record, in one piece or not.
  size_t length() const {
    return count_ == 0 ? 0 : size_t{values_[count_ - 1].offset} + values_[count_ - 1].length;
  }
  bool loaded() const { return loaded_; }

 private:
  static constexpr size_t kMaxValues = 255;  // StartValueWalk counts modulo 256

  std::array<Value, kMaxValues> values_{};
  size_t count_ = 0;
  size_t held_length_ = 0;
  bool loaded_ = false;
};

// The layout of db's loaded definition.
ValueLayout LayoutOfLoaded(const DatabaseFile& db);

// The bytes of values a data block of that Length holds: none for one shorter than its header.
// A value that reaches past them is not the record's (the next record's bytes lie there) and
// shows as nothing.
inline int64_t ValuesInBlock(uint32_t length) {
  return std::max<int64_t>(int64_t{length} - kBlockHeaderSize, 0);
}
// Whether the value reaches past the `in_block` bytes of values its record's block holds.
inline bool PastBlock(const ValueLayout::Value& value, int64_t in_block) {
  return int64_t{value.offset} + value.length > in_block;
}
// The value in place of one past its block: of no type, shown as nothing.
inline ValueLayout::Value Untyped(ValueLayout::Value value) {
  value.type = 0;
  value.padded = false;
  return value;
}

// The values of the current record, visited in the order of a layout of its loaded definition:
// read from the file in one piece when they all lie inside it and inside the record's data
// block, else each by ReadFieldValue. A value past the end of the block (or of a record with no
// block) is not read: it shows as nothing, whatever lies there.
class ValueWalk {
 public:
  // The most bytes the values of a record may take to be read, and held, in one piece.
  static constexpr size_t kHeldSize = 2 * kValueBufferSize;

  // StartValueWalk, then the one read of all the values when it can be made.
  ValueWalk(DatabaseFile& db, const ValueLayout& layout);
  ValueWalk(const ValueWalk&) = delete;
  ValueWalk& operator=(const ValueWalk&) = delete;

  // The bytes of the next value of the layout, kReadWidth of them readable, zeros past the
  // value; valid until the next call. Leaves ValueBuffer alone when the values are held.
  const uint8_t* View(const ValueLayout::Value& value) {
    last_ = &value;
    if (value.length != 0) last_read_ = value.length;
    if (held_ && !value.padded) return values() + value.offset;
    return ViewCopied(value);
  }
  // The value as the record holds it: itself, or of no type (shown as nothing) when it reaches
  // past the end of the record's data block; valid until the next call.
  const ValueLayout::Value& Shown(const ValueLayout::Value& value) {
    if (!PastBlock(value, in_block_)) return value;
    past_ = Untyped(value);
    return past_;
  }
  // View, with ValueBuffer, BytesDone and LastError then what ReadFieldValue would leave.
  void Read(const ValueLayout::Value& value);
  // After the last View: ValueBuffer, BytesDone and LastError what the reads would leave.
  void Finish();
  // The entries of the loaded definition.
  const std::vector<FieldDefinition>& fields() const;
  // The values read in one piece, the layout's held_length() bytes followed by kReadWidth zeros;
  // null when they are read one by one.
  const uint8_t* held() const { return held_ ? values() : nullptr; }

 private:
  const uint8_t* values() const { return block_.data() + kBlockHeaderSize; }
  uint8_t* values() { return block_.data() + kBlockHeaderSize; }
  // View of a value that is not held, or must be followed by zeros.
  const uint8_t* ViewCopied(const ValueLayout::Value& value);

  DatabaseFile& db_;
  bool held_ = false;
  int64_t in_block_ = 0;  // the bytes of values the record's data block holds
  ValueLayout::Value past_{};
  const ValueLayout::Value* last_ = nullptr;  // the value viewed last
  uint16_t last_read_ = 0;                    // the length of the last value that takes a read
  std::array<uint8_t, ValueLayout::kReadWidth> padded_;
  // The block's header, then the values when held.
  std::array<uint8_t, kBlockHeaderSize + kHeldSize + ValueLayout::kReadWidth> block_;
};

// Calls visit(entry, value, bytes) for each entry of the layout's definition, loaded in db, that
// is neither a ParentReference nor Hidden; bytes as ValueWalk::View gives them. References
// consume no bytes; hidden entries consume theirs. Nothing is allocated. visit must leave db's
// definition and file position alone.
template <typename Visit>
void VisitShownValues(DatabaseFile& db, const ValueLayout& layout, Visit&& visit) {
  ValueWalk values(db, layout);
  const std::vector<FieldDefinition>& fields = values.fields();
  for (const ValueLayout::Value& value : layout.values()) {
    const uint8_t* bytes = values.View(value);
    if (value.shown) visit(fields[value.index], values.Shown(value), bytes);
  }
  values.Finish();
}

// VisitShownValues over values held in memory as ValueWalk::held gives them, with the entries
// of the definition the layout was made of; needs no database file. The values past the first
// `in_block` bytes (what the record's data block holds) show as nothing, as ValueWalk gives them.
template <typename Visit>
void VisitHeldValues(const ValueLayout& layout, const std::vector<FieldDefinition>& fields,
                     const uint8_t* held, Visit&& visit,
                     int64_t in_block = std::numeric_limits<int64_t>::max()) {
  std::array<uint8_t, ValueLayout::kReadWidth> padded;
  for (const ValueLayout::Value& value : layout.values()) {
    if (!value.shown) continue;
    const uint8_t* bytes = held + value.offset;
    if (PastBlock(value, in_block)) {
      padded.fill(0);
      visit(fields[value.index], Untyped(value), padded.data());
      continue;
    }
    if (value.padded) {  // its formatter reads past it: zeros there, as ValueWalk gives it
      padded.fill(0);
      std::copy_n(bytes, value.length, padded.data());
      bytes = padded.data();
    }
    visit(fields[value.index], value, bytes);
  }
}

// Calls visit(entry, value) for the same entries of db's loaded definition, with ValueBuffer
// holding the value as ReadFieldValue leaves it.
template <typename Visit>
void WalkShownValues(DatabaseFile& db, Visit&& visit) {
  const ValueLayout layout = LayoutOfLoaded(db);
  ValueWalk values(db, layout);
  const std::vector<FieldDefinition>& fields = values.fields();
  for (const ValueLayout::Value& value : layout.values()) {
    values.Read(value);
    if (value.shown) visit(fields[value.index], values.Shown(value));
  }
}

}  // namespace lat

#endif  // LAT_LATAPI_VALUE_WALK_H_

// The on-disk records as byte images with typed accessors. An image keeps every byte it was
// given, reserved ones included, so that a record read and stored again is unchanged.
#ifndef LAT_LATAPI_RECORDS_H_
#define LAT_LATAPI_RECORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "latapi/coding.h"

namespace lat {

constexpr int32_t kPointerRecordSize = 256;
constexpr int32_t kHeaderRecordSize = 264;
constexpr int32_t kBlockHeaderSize = 16;
constexpr int32_t kFieldDefinitionSize = 64;
constexpr int32_t kDatabaseLinkSize = 640;
constexpr std::string_view kPointerMagic = "LATTISAN-POINTER-RECORD-H050962";

template <size_t N>
class ByteImage {
 public:
  static constexpr size_t kSize = N;

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  static constexpr size_t size() { return N; }
  void Clear() { bytes_.fill(0); }
  bool operator==(const ByteImage&) const = default;

 protected:
  uint16_t U16(size_t at) const { return DecodeFixed16(&bytes_[at]); }
  uint32_t U32(size_t at) const { return DecodeFixed32(&bytes_[at]); }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  double F64(size_t at) const { return DecodeDouble(&bytes_[at]); }
  void SetU16(size_t at, uint16_t v) { EncodeFixed16(&bytes_[at], v); }
  void SetU32(size_t at, uint32_t v) { EncodeFixed32(&bytes_[at], v); }
  void SetI32(size_t at, int32_t v) { SetU32(at, static_cast<uint32_t>(v)); }
  void SetF64(size_t at, double v) { EncodeDouble(&bytes_[at], v); }

  // A string[capacity] at `at`: a length byte and the characters. A stored length above the
  // capacity (a damaged file) reads as the capacity.
  Text Str(size_t at, size_t capacity) const {
    size_t len = bytes_[at] < capacity ? bytes_[at] : capacity;
    return Text(reinterpret_cast<const char*>(&bytes_[at + 1]), len);
  }
  std::string_view StrView(size_t at, size_t capacity) const {
    size_t len = bytes_[at] < capacity ? bytes_[at] : capacity;
    return std::string_view(reinterpret_cast<const char*>(&bytes_[at + 1]), len);
  }
  // Cuts the text to the capacity; the bytes after its last character keep what they held.
  void SetStr(size_t at, size_t capacity, std::string_view text) {
    size_t len = text.size() < capacity ? text.size() : capacity;
    bytes_[at] = static_cast<uint8_t>(len);
    for (size_t i = 0; i < len; ++i) bytes_[at + 1 + i] = static_cast<uint8_t>(text[i]);
  }

 private:
  std::array<uint8_t, N> bytes_{};
};

// Where each field of a pointer record stands: the accessors of PointerRecord and the details
// pane's list of the fields read the same offsets.
namespace pointer_offset {
inline constexpr size_t kLength = 0;
inline constexpr size_t kPos = 4;
inline constexpr size_t kUp = 8;
inline constexpr size_t kDown = 12;
inline constexpr size_t kLeft = 16;
inline constexpr size_t kRight = 20;
inline constexpr size_t kPrefixLink = 32;
inline constexpr size_t kDataLink = 40;
inline constexpr size_t kSourceLink = 44;
inline constexpr size_t kDefinitionLink = 52;
inline constexpr size_t kContentKind = 64;
inline constexpr size_t kHeaderLink = 68;
inline constexpr size_t kCreated = 72;
inline constexpr size_t kModified = 80;
inline constexpr size_t kAltHeaderLink = 100;
inline constexpr size_t kMagic = 104;
}  // namespace pointer_offset

class PointerRecord : public ByteImage<256> {
 public:
  uint32_t Length() const { return U32(pointer_offset::kLength); }
  int32_t Pos() const { return I32(pointer_offset::kPos); }
  int32_t Up() const { return I32(pointer_offset::kUp); }
  int32_t Down() const { return I32(pointer_offset::kDown); }
  int32_t Left() const { return I32(pointer_offset::kLeft); }
  int32_t Right() const { return I32(pointer_offset::kRight); }
  int32_t PrefixLink() const { return I32(pointer_offset::kPrefixLink); }
  int32_t DataLink() const { return I32(pointer_offset::kDataLink); }
  int32_t SourceLink() const { return I32(pointer_offset::kSourceLink); }
  int32_t DefinitionLink() const { return I32(pointer_offset::kDefinitionLink); }
  // The kinds of record_codes.h.
  int32_t ContentKind() const { return I32(pointer_offset::kContentKind); }
  int32_t HeaderLink() const { return I32(pointer_offset::kHeaderLink); }
  double Created() const { return F64(pointer_offset::kCreated); }
  double Modified() const { return F64(pointer_offset::kModified); }
  int32_t AltHeaderLink() const { return I32(pointer_offset::kAltHeaderLink); }
  Text Magic() const { return Str(pointer_offset::kMagic, 31); }
  // The length byte 31 and the 31 characters: the mark of a record this system wrote.
  bool HasMagic() const {
    return data()[pointer_offset::kMagic] == kPointerMagic.size() &&
           StrView(pointer_offset::kMagic, 31) == kPointerMagic;
  }

  void SetLength(uint32_t v) { SetU32(pointer_offset::kLength, v); }
  void SetPos(int32_t v) { SetI32(pointer_offset::kPos, v); }
  void SetUp(int32_t v) { SetI32(pointer_offset::kUp, v); }
  void SetDown(int32_t v) { SetI32(pointer_offset::kDown, v); }
  void SetLeft(int32_t v) { SetI32(pointer_offset::kLeft, v); }
  void SetRight(int32_t v) { SetI32(pointer_offset::kRight, v); }
  void SetPrefixLink(int32_t v) { SetI32(pointer_offset::kPrefixLink, v); }
  void SetDataLink(int32_t v) { SetI32(pointer_offset::kDataLink, v); }
  void SetDefinitionLink(int32_t v) { SetI32(pointer_offset::kDefinitionLink, v); }
  void SetContentKind(int32_t v) { SetI32(pointer_offset::kContentKind, v); }
  void SetHeaderLink(int32_t v) { SetI32(pointer_offset::kHeaderLink, v); }
  void SetCreated(double v) { SetF64(pointer_offset::kCreated, v); }
  void SetModified(double v) { SetF64(pointer_offset::kModified, v); }
  void SetAltHeaderLink(int32_t v) { SetI32(pointer_offset::kAltHeaderLink, v); }
  void SetMagic() { SetStr(pointer_offset::kMagic, 31, kPointerMagic); }
};

class HeaderRecord : public ByteImage<264> {
 public:
  uint16_t Length() const { return U16(0); }
  int32_t OwnerPos() const { return I32(4); }
  Text Name() const { return Str(8, 255); }
  std::string_view NameView() const { return StrView(8, 255); }

  void SetLength(uint16_t v) { SetU16(0, v); }
  void SetReserved(uint16_t v) { SetU16(2, v); }
  void SetOwnerPos(int32_t v) { SetI32(4, v); }
  void SetName(std::string_view name) { SetStr(8, 255, name); }
};

// The root written at position 0 of a new file: Length and Magic, every other byte 0.
inline PointerRecord RootRecordImage() {
  PointerRecord root;
  root.SetLength(kPointerRecordSize);
  root.SetMagic();
  return root;
}

// The 16 bytes in front of every data block; for a definition it is the DefinitionHeader.
class BlockHeader : public ByteImage<16> {
 public:
  uint32_t Length() const { return U32(0); }
  void SetLength(uint32_t v) { SetU32(0, v); }
};

class DefinitionHeader : public ByteImage<16> {
 public:
  uint32_t Length() const { return U32(0); }
  uint32_t ValueLength() const { return U32(4); }
  uint16_t FieldCount() const { return U16(8); }
  uint16_t Inherits() const { return U16(10); }

  void SetLength(uint32_t v) { SetU32(0, v); }
  void SetValueLength(uint32_t v) { SetU32(4, v); }
  void SetFieldCount(uint16_t v) { SetU16(8, v); }
  void SetInherits(uint16_t v) { SetU16(10, v); }
};

class FieldDefinition : public ByteImage<64> {
 public:
  uint16_t StorageLength() const { return U16(0); }
  uint16_t FieldType() const { return U16(2); }  // the types of record_codes.h
  uint16_t Width() const { return U16(4); }
  uint16_t Decimals() const { return U16(6); }
  uint16_t DisplayWidth() const { return U16(8); }
  uint8_t Hidden() const { return data()[10]; }
  uint8_t ExtraFlag() const { return data()[11]; }
  Text FieldName() const { return Str(12, 51); }

  void SetStorageLength(uint16_t v) { SetU16(0, v); }
  void SetFieldType(uint16_t v) { SetU16(2, v); }
  void SetWidth(uint16_t v) { SetU16(4, v); }
  void SetDecimals(uint16_t v) { SetU16(6, v); }
  void SetDisplayWidth(uint16_t v) { SetU16(8, v); }
  void SetHidden(uint8_t v) { data()[10] = v; }
  void SetExtraFlag(uint8_t v) { data()[11] = v; }
  void SetFieldName(std::string_view name) { SetStr(12, 51, name); }
};

// The data of a record of content kind 640: a link to a record in another database.
class DatabaseLink : public ByteImage<640> {
 public:
  int32_t TargetPos() const { return I32(4); }
  uint32_t LinkFlags() const { return U32(100); }
  Text LinkFile() const { return Str(128, 255); }
  Text SearchText() const { return Str(512, 127); }

  void SetTargetPos(int32_t v) { SetI32(4, v); }
  void SetLinkFlags(uint32_t v) { SetU32(100, v); }
  void SetLinkFile(std::string_view v) { SetStr(128, 255, v); }
  void SetSearchText(std::string_view v) { SetStr(512, 127, v); }
};

}  // namespace lat

#endif  // LAT_LATAPI_RECORDS_H_

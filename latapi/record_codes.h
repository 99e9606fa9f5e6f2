// The numbers a file stores for what a pointer record carries (ContentKind) and for how a
// field's value is stored and shown (FieldType). A stored number outside these lists is outside
// input like any other: every reader has a case for it.
#ifndef LAT_LATAPI_RECORD_CODES_H_
#define LAT_LATAPI_RECORD_CODES_H_

#include <cstdint>

namespace lat {

// ContentKind. A new pointer record holds kEmptyKind; giving it a header record adds kHeaderKind
// and each data block appended for it adds kDataKind, so that some kinds are sums (3).
inline constexpr int32_t kEmptyKind = 0;
inline constexpr int32_t kHeaderKind = 1;          // a header record: its name is the caption
inline constexpr int32_t kDataKind = 2;            // a data block: the caption is its summary
inline constexpr int32_t kHeaderAndDataKind = 3;   // a header record that later got data
inline constexpr int32_t kDefinitionKind = 4;      // a record definition below "Definitions"
inline constexpr int32_t kDataKind10 = 10;         // captioned as kDataKind
inline constexpr int32_t kHeaderKind16 = 16;       // captioned as kHeaderKind
inline constexpr int32_t kIndexKind = 32;          // an index entry below "Index"
inline constexpr int32_t kKeyValueKind = 64;       // a name and a value, two header records
inline constexpr int32_t kHeaderKind129 = 129;     // captioned as kHeaderKind
inline constexpr int32_t kHeaderKind257 = 257;     // captioned as kHeaderKind
inline constexpr int32_t kAltHeaderKind = 512;     // shows the name of its AltHeaderLink
inline constexpr int32_t kAltHeaderKind513 = 513;  // captioned as kAltHeaderKind
inline constexpr int32_t kLinkKind = 640;          // its data is a DatabaseLink
inline constexpr int32_t kKvistdataKind = 2048;
inline constexpr int32_t kFirstSupplierKind = 4096;  // 4096 to 4608: an external supplier's data
inline constexpr int32_t kLastSupplierKind = 4608;

// A record is taken for a definition by this bit of its kind alone, whatever the other bits.
inline constexpr int32_t kDefinitionKindBit = kDefinitionKind;

constexpr bool IsSupplierKind(int32_t kind) {
  return kind >= kFirstSupplierKind && kind <= kLastSupplierKind;
}

// FieldType. Of the integers, the reals and the strings, this system writes kIntegerType,
// kRealType and kStringType.
inline constexpr uint16_t kParentReferenceType = 0;  // no value: names the parent definition
inline constexpr uint16_t kFirstIntegerType = 1;     // 1 to 6: an integer of StorageLength bytes
inline constexpr uint16_t kIntegerType = 4;
inline constexpr uint16_t kLastIntegerType = 6;
inline constexpr uint16_t kFirstRealType = 7;  // 7 and 8: an 8-byte binary64
inline constexpr uint16_t kRealType = 8;
inline constexpr uint16_t kExtendedType = 9;      // a 10-byte x87 extended real
inline constexpr uint16_t kFirstStringType = 16;  // 16 to 31: a string[StorageLength - 1]
inline constexpr uint16_t kStringType = 16;
inline constexpr uint16_t kPasswordType = 28;   // shown masked
inline constexpr uint16_t kOemStringType = 31;  // in the DOS code page 865
inline constexpr uint16_t kLastStringType = 31;
inline constexpr uint16_t kYesNoType = 32;          // 1 byte: "Ja" or "Nei"
inline constexpr uint16_t kTextReferenceType = 36;  // 4 bytes naming memory of the writer
inline constexpr uint16_t kPackedDateType = 40;     // 4 bytes: day, month, -, year
inline constexpr uint16_t kDateTimeType = 43;       // binary64 days since 30 December 1899

constexpr bool IsIntegerType(uint16_t type) {
  return type >= kFirstIntegerType && type <= kLastIntegerType;
}
constexpr bool IsBinary64Type(uint16_t type) {
  return type == kFirstRealType || type == kRealType;
}
constexpr bool IsRealType(uint16_t type) {
  return IsBinary64Type(type) || type == kExtendedType;
}
constexpr bool IsStringType(uint16_t type) {
  return type >= kFirstStringType && type <= kLastStringType;
}
// A string shown as it is stored: neither masked nor in the DOS code page.
constexpr bool IsPlainStringType(uint16_t type) {
  return IsStringType(type) && type != kPasswordType && type != kOemStringType;
}

}  // namespace lat

#endif  // LAT_LATAPI_RECORD_CODES_H_

// What each field type (FieldType, record_codes.h) is to every reader of values: the bytes its
// formatter reads, its names, the viewer's text of it, its kind in JSON, its column in SQL and
// the value the fuzzers' seeds give it. A type is one row of kFieldTypes; every reader takes its
// behaviour from the row, so that a new type is one row (and its decoder, when it needs one).
// A code no row names is an unknown type: nothing read, nothing shown, "Ukjent".
#ifndef LAT_LATAPI_FIELD_TYPES_H_
#define LAT_LATAPI_FIELD_TYPES_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "latapi/record_codes.h"

namespace lat {

// The viewer's text of a value (WriteValueText).
enum class ValueText : uint8_t {
  kNone,           // nothing: a parent reference, an unknown type
  kInteger,        // the 4 bytes as a signed integer
  kFixedPoint,     // a binary64 with the field's Decimals and Width
  kFixedExtended,  // the same of an x87 extended real
  kYesNo,          // "Ja" or "Nei"
  kPackedDate,     // day, month, -, year
  kDateTime,       // days since 30 December 1899
  kString,         // the stored string
  kMask,           // a password: the mask, never the value
  kOemString,      // the stored string, from the DOS code page
  kTextReference,  // memory of the writer: nothing to show, but the value counts when not 0
};

// A value's kind in JSON (export): the JSON writer's case for the type.
enum class JsonKind : uint8_t {
  kNull,        // no value in the file to give
  kString,      // the viewer's text, UTF-8
  kInteger,     // a number
  kReal,        // a number when finite, else null
  kBoolean,     // true or false
  kDate,        // an ISO date from a date and time
  kPackedDate,  // an ISO date, or the viewer's text when the bytes make no date
};

// The column of a value in convert's SQLite file.
enum class SqlColumn : uint8_t { kInteger, kReal, kYesNo, kText };

// The field the fuzzers' seed of a type has: StorageLength, Width and Decimals.
struct FieldSeed {
  uint16_t storage = 0, width = 0, decimals = 0;
};

struct FieldTypeTraits {
  uint16_t first = 0, last = 0;     // the codes of the row
  uint8_t read_width = 0;           // bytes of a value the formatter reads
  const char* name = "Ukjent";      // in the details pane, followed by the code
  const char* sql_name = "ukjent";  // convert's fields.type_name
  ValueText text = ValueText::kNone;
  JsonKind json = JsonKind::kNull;
  SqlColumn column = SqlColumn::kText;
  bool seeded = false;  // the fuzzers' seeds have one field of the row's first code
  FieldSeed seed;
};

// Every type, by code. The free codes are 10 to 15, 33 to 35, 37 to 39, 41, 42 and 44 to 63 (a
// row for a code from 64 on needs kCodes raised); the fuzzers seed kUnknownSeedType as one.
// clang-format off
inline constexpr FieldTypeTraits kFieldTypes[] = {
  // first, last, read_width, name, sql_name,
  //     text, json, column, seeded, seed
  {kParentReferenceType, kParentReferenceType, 0, "Ukjent", "foreldrereferanse",
      ValueText::kNone, JsonKind::kNull, SqlColumn::kText, true, {0, 0, 0}},
  {kFirstIntegerType, 3, 4, "Heltall", "heltall",
      ValueText::kInteger, JsonKind::kInteger, SqlColumn::kInteger, true, {1, 4, 0}},
  {kIntegerType, kIntegerType, 4, "Heltall", "heltall",
      ValueText::kInteger, JsonKind::kInteger, SqlColumn::kInteger, true, {4, 8, 0}},
  {5, kLastIntegerType, 4, "Heltall", "heltall",
      ValueText::kInteger, JsonKind::kInteger, SqlColumn::kInteger, false, {}},
  {kFirstRealType, kFirstRealType, 8, "Desimaltall", "desimaltall",
      ValueText::kFixedPoint, JsonKind::kReal, SqlColumn::kReal, true, {8, 12, 2}},
  {kRealType, kRealType, 8, "Desimaltall", "desimaltall",
      ValueText::kFixedPoint, JsonKind::kReal, SqlColumn::kReal, true, {8, 0, 6}},
  {kExtendedType, kExtendedType, 10, "Desimaltall", "desimaltall (utvidet)",
      ValueText::kFixedExtended, JsonKind::kReal, SqlColumn::kReal, true, {10, 20, 18}},
  {kStringType, kPasswordType - 1, 1, "Tekst", "tekst",
      ValueText::kString, JsonKind::kString, SqlColumn::kText, true, {31, 0, 0}},
  {kPasswordType, kPasswordType, 1, "Passord", "passord",
      ValueText::kMask, JsonKind::kString, SqlColumn::kText, true, {31, 0, 0}},
  {kPasswordType + 1, kOemStringType - 1, 1, "Tekst", "tekst",
      ValueText::kString, JsonKind::kString, SqlColumn::kText, false, {}},
  {kOemStringType, kOemStringType, 1, "Tekst (DOS)", "tekst (kodesett 865)",
      ValueText::kOemString, JsonKind::kString, SqlColumn::kText, true, {21, 0, 0}},
  {kYesNoType, kYesNoType, 1, "Ja/Nei", "ja/nei",
      ValueText::kYesNo, JsonKind::kBoolean, SqlColumn::kYesNo, true, {1, 0, 0}},
  {kTextReferenceType, kTextReferenceType, 4, "Tekstreferanse", "tekstreferanse",
      ValueText::kTextReference, JsonKind::kNull, SqlColumn::kText, true, {4, 0, 0}},
  {kPackedDateType, kPackedDateType, 4, "Pakket dato", "pakket dato",
      ValueText::kPackedDate, JsonKind::kPackedDate, SqlColumn::kText, true, {4, 0, 0}},
  {kDateTimeType, kDateTimeType, 8, "Dato", "dato",
      ValueText::kDateTime, JsonKind::kDate, SqlColumn::kText, true, {8, 0, 0}},
};
// clang-format on

// A free code, for the fuzzers' seed of a type no reader knows.
inline constexpr uint16_t kUnknownSeedType = 50;
inline constexpr FieldSeed kUnknownSeed = {6, 0, 0};

namespace field_types_internal {

inline constexpr size_t kCodes = 64;  // every row's codes are below this

constexpr std::array<FieldTypeTraits, kCodes + 1> ByCode() {
  std::array<FieldTypeTraits, kCodes + 1> by_code{};  // the last one: every code from kCodes on
  for (const FieldTypeTraits& row : kFieldTypes) {
    for (size_t code = row.first; code <= row.last; ++code) by_code[code] = row;
  }
  return by_code;
}

// Each row's codes after the one before's, none twice, all below kCodes.
constexpr bool RowsInOrder() {
  int after = -1;
  for (const FieldTypeTraits& row : kFieldTypes) {
    if (row.first <= after || row.last < row.first || row.last >= kCodes) return false;
    after = row.last;
  }
  return true;
}
static_assert(RowsInOrder(), "kFieldTypes: the rows' codes overlap or pass kCodes");

inline constexpr std::array<FieldTypeTraits, kCodes + 1> kByCode = ByCode();

}  // namespace field_types_internal

// The row of a code; an unknown code's row is the default FieldTypeTraits.
constexpr const FieldTypeTraits& TraitsOf(uint16_t type) {
  using field_types_internal::kByCode;
  using field_types_internal::kCodes;
  return kByCode[type < kCodes ? type : kCodes];
}

}  // namespace lat

#endif  // LAT_LATAPI_FIELD_TYPES_H_

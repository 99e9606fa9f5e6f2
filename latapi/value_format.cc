// FormatFieldValue: the display text of one value by its FieldType. Needs no database file.
// Texts are written in place: a table formats millions of values.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "common/felles.h"
#include "latapi/coding.h"
#include "latapi/field_types.h"
#include "latapi/number_text.h"
#include "latapi/record_codes.h"
#include "latapi/values.h"

namespace lat {
namespace {

constexpr std::string_view kMask = "********";

// A string[StorageLength - 1]: a length byte above the capacity (a damaged file) reads as the
// capacity.
std::string_view StoredString(const FieldDefinition& entry, const uint8_t* value) {
  const size_t capacity = entry.StorageLength() > 0 ? entry.StorageLength() - 1u : 0u;
  const size_t length = std::min<size_t>(value[0], capacity);
  return {reinterpret_cast<const char*>(&value[1]), length};
}

// A string of at most 255 characters at `at`; returns the end.
char* WriteCut(std::string_view text, char* at) {
  const size_t length = std::min(text.size(), kMaxValueText);
  std::memcpy(at, text.data(), length);
  return at + length;
}

// `digits` decimal digits of number (below 10^digits) at `at`; returns the end.
char* WriteFixedDigits(int number, int digits, char* at) {
  for (int i = digits - 1; i >= 0; --i, number /= 10) at[i] = static_cast<char>('0' + number % 10);
  return at + digits;
}

// ShortDateText's "dd.mm.yyyy" of the date part, "?" for a value it cannot show. The time of
// day plays no part: the last half second of a day is still that day.
char* WriteDate(const uint8_t* value, char* at) {
  const std::optional<CivilTime> date = DecodeDate(DecodeDouble(value));
  if (!date) return WriteCut("?", at);
  at = WriteFixedDigits(date->day, 2, at);  // DecodeDate gives years 1 to 9999
  *at++ = '.';
  at = WriteFixedDigits(date->month, 2, at);
  *at++ = '.';
  return WriteFixedDigits(date->year, 4, at);
}

}  // namespace

char* WriteValueText(uint16_t type, const FieldDefinition& entry, const uint8_t* value, char* at,
                     bool* taken) {
  // The string types count only with a non-empty stored text.
  *taken = !IsStringType(type) || value[0] != 0;
  switch (TraitsOf(type).text) {
    case ValueText::kInteger:
      return std::to_chars(at, at + 12, static_cast<int32_t>(DecodeFixed32(value))).ptr;
    case ValueText::kFixedPoint:
      return WriteFixedPointText(DecodeBinary64(value), entry.Decimals(), entry.Width(), at);
    case ValueText::kFixedExtended:
      return WriteFixedPointText(DecodeExtended(value), entry.Decimals(), entry.Width(), at);
    case ValueText::kYesNo:
      return WriteCut(value[0] != 0 ? "Ja" : "Nei", at);
    case ValueText::kPackedDate:
      return WriteCut(PackedDateText(DecodeFixed32(value)), at);
    case ValueText::kDateTime:
      return WriteDate(value, at);
    case ValueText::kString:
      return WriteCut(StoredString(entry, value), at);
    case ValueText::kMask:
      return WriteCut(kMask, at);
    case ValueText::kOemString:
      return WriteCut(OemToWindows(StoredString(entry, value)), at);
    case ValueText::kNone:
    case ValueText::kTextReference:
      break;
  }
  // A text reference names memory of the program that wrote it: nothing in the file to show.
  *taken = type == kTextReferenceType && DecodeFixed32(value) != 0;
  return at;
}

bool AppendValueText(uint16_t type, const FieldDefinition& entry, const uint8_t* value, Text* out) {
  char text[kMaxValueText];
  bool taken = false;
  out->append(text, WriteValueText(type, entry, value, text, &taken));
  return taken;
}

bool AppendFieldValue(const FieldDefinition& entry, const ValueBytes& value,
                      std::string_view definition, Text* out) {
  return AppendValueText(ShownType(entry, definition), entry, value.data(), out);
}

Text FormatFieldValue(const FieldDefinition& entry, const ValueBytes& value, FormatStyle style,
                      std::string_view definition, bool* added) {
  Text text;
  const bool taken = AppendFieldValue(entry, value, definition, &text);
  if (added != nullptr) *added = taken;
  if (style == FormatStyle::kSummary && !taken) return {};
  return text;
}

}  // namespace lat

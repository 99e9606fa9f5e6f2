#include "data/export_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "data/output_text.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/extended_real.h"
#include "latapi/field_types.h"
#include "latapi/number_text.h"
#include "latapi/record_codes.h"
#include "latapi/values.h"

namespace lat {
namespace {

RealValue StoredReal(uint16_t type, const uint8_t* bytes) {
  return type == kExtendedType ? DecodeExtended(bytes) : DecodeBinary64(bytes);
}

// The shortest text that reads back as the value in its stored precision, for one too long for
// a fixed-point text.
template <typename Real>
std::string ShortestText(const RealValue& real) {
  Real value = std::ldexp(static_cast<Real>(real.Significand), real.Exponent);
  if (real.Negative) value = -value;
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// [at, end) without the blanks that pad a shown value to its Width; returns the end.
char* StripPadding(char* at, char* end) {
  const char* text = std::find_if(at, end, [](char c) { return c != ' '; });
  return std::copy(text, static_cast<const char*>(end), at);
}

// The viewer's text of the value at `at`; returns the end.
char* WriteShown(uint16_t type, const FieldDefinition& entry, const uint8_t* bytes, char* at) {
  bool taken = false;
  return WriteValueText(type, entry, bytes, at, &taken);
}

// A finite real with the entry's decimals and without the blanks that pad it to its Width;
// returns the end.
char* WriteRealText(const FieldDefinition& entry, const RealValue& real, char* at) {
  char* const end = WriteFixedPointText(real, entry.Decimals(), 0, at);
  if (static_cast<size_t>(end - at) < kMaxValueText) return end;
  // A text of the full 255 characters may have been cut: it would be another number.
  const std::string shortest = entry.FieldType() == kExtendedType ? ShortestText<long double>(real)
                                                                  : ShortestText<double>(real);
  return std::copy(shortest.begin(), shortest.end(), at);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

void AppendDigits(int value, size_t digits, std::string* out) {
  char text[16];
  const char* end = std::to_chars(text, text + sizeof text, value).ptr;
  const auto length = static_cast<size_t>(end - text);
  if (length < digits) out->append(digits - length, '0');
  out->append(text, length);
}

std::string IsoText(int year, int month, int day) {
  std::string text;
  AppendDigits(year, 4, &text);
  text += '-';
  AppendDigits(month, 2, &text);
  text += '-';
  AppendDigits(day, 2, &text);
  return text;
}

// A date as JSON: the text, or null.
char* WriteDate(const std::optional<std::string>& date, char* at, CellKind* kind) {
  *kind = date ? CellKind::kString : CellKind::kNull;
  return date ? std::copy(date->begin(), date->end(), at) : at;
}

}  // namespace

std::optional<std::string> IsoDate(DateTime value) {
  const std::optional<CivilTime> civil = DecodeDate(value);
  if (!civil) return std::nullopt;
  return IsoText(civil->year, civil->month, civil->day);
}

std::optional<std::string> IsoPackedDate(uint32_t value) {
  const int day = static_cast<int>(value & 0xFF);
  const int month = static_cast<int>((value >> 8) & 0xFF);
  const int in_century = static_cast<int>(value >> 24);
  if (value == 0 || in_century > 99 || month < 1 || month > 12) return std::nullopt;
  const int year = in_century < 50 ? 2000 + in_century : 1900 + in_century;
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return IsoText(year, month, day);
}

char* WriteCsvText(const FieldDefinition& entry, const ValueLayout::Value& value,
                   const uint8_t* bytes, char* at, CellKind* kind) {
  *kind = CellKind::kString;
  const uint16_t type = value.type;
  const JsonKind json = TraitsOf(type).json;
  if (json == JsonKind::kReal) {
    const RealValue real = StoredReal(type, bytes);
    if (real.Class == RealValue::kFinite) return WriteRealText(entry, real, at);
    return StripPadding(at, WriteShown(type, entry, bytes, at));
  }
  if (json == JsonKind::kPackedDate && DecodeFixed32(bytes) == 0) return at;
  char* const end = WriteShown(type, entry, bytes, at);
  // The other texts are ASCII.
  return json == JsonKind::kString ? ConvertToUtf8(at, end, false) : end;
}

char* WriteJsonText(const FieldDefinition& entry, const ValueLayout::Value& value,
                    const uint8_t* bytes, char* at, CellKind* kind) {
  const uint16_t type = value.type;
  // The mask is a text; a text too long to be held is shown empty.
  if (TraitsOf(type != 0 ? type : entry.FieldType()).json == JsonKind::kString) {
    *kind = CellKind::kString;
    return ConvertToUtf8(at, WriteShown(type, entry, bytes, at), false);
  }
  switch (TraitsOf(type).json) {
    case JsonKind::kInteger:
      *kind = CellKind::kNumber;
      return WriteShown(type, entry, bytes, at);
    case JsonKind::kReal: {
      const RealValue real = StoredReal(type, bytes);
      char* const end = real.Class == RealValue::kFinite ? WriteRealText(entry, real, at) : at;
      *kind = end == at ? CellKind::kNull : CellKind::kNumber;
      return end;
    }
    case JsonKind::kBoolean:
      *kind = bytes[0] != 0 ? CellKind::kTrue : CellKind::kFalse;
      return at;
    case JsonKind::kDate:
      return WriteDate(IsoDate(DecodeDouble(bytes)), at, kind);
    case JsonKind::kPackedDate: {
      const uint32_t packed = DecodeFixed32(bytes);
      const std::optional<std::string> date = IsoPackedDate(packed);
      if (packed == 0 || date) return WriteDate(date, at, kind);
      // Bytes that make no date keep the viewer's text rather than being lost.
      *kind = CellKind::kString;
      return ConvertToUtf8(at, WriteShown(type, entry, bytes, at), false);
    }
    case JsonKind::kNull:
    case JsonKind::kString:  // not held: shown as nothing
      break;
  }
  *kind = CellKind::kNull;
  return at;
}

void CsvValue(const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes,
              Cell* cell) {
  char text[kValueTextRoom];
  cell->text.assign(text, WriteCsvText(entry, value, bytes, text, &cell->kind));
}

void JsonValue(const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes,
               Cell* cell) {
  char text[kValueTextRoom];
  cell->text.assign(text, WriteJsonText(entry, value, bytes, text, &cell->kind));
}

}  // namespace lat

#include "data/export_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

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

template <typename Real>
char* WriteShortest(Real value, char* at) {
  // kValueTextRoom holds the longest of either precision.
  return std::to_chars(at, at + kValueTextRoom, value).ptr;
}

// The shortest text that reads back as the value in its stored precision, for one too long for
// a fixed-point text.
template <typename Real>
std::string ShortestText(const RealValue& real) {
  Real value = std::ldexp(static_cast<Real>(real.Significand), real.Exponent);
  if (real.Negative) value = -value;
  char buffer[kValueTextRoom];
  return std::string(buffer, WriteShortest(value, buffer));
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

// "yyyy-mm-dd" of a year from 1 to 9999; the end.
char* WriteIsoDate(int year, int month, int day, char* at) {
  at = WriteDigits(year, 4, at);
  *at++ = '-';
  at = WriteDigits(month, 2, at);
  *at++ = '-';
  return WriteDigits(day, 2, at);
}

// The ISO text of a stored date-time (IsoDateTime) at `at`: its end, or null for no date.
char* WriteIsoDateTime(DateTime value, char* at) {
  const std::optional<CivilTime> day = DecodeDate(value);
  if (!day) return nullptr;
  // The time of day is the fraction's size whatever the sign, as the viewer reads it.
  constexpr int64_t kDayMs = 86'400'000;
  auto ms = static_cast<int64_t>(std::llround(std::fabs(value - std::trunc(value)) * kDayMs));
  std::optional<CivilTime> date = day;
  if (ms >= kDayMs) {  // rounds into the next day
    ms -= kDayMs;
    date = DecodeDate(std::trunc(value) + (value >= 0 ? 1 : -1));
    if (!date) return nullptr;
  }
  at = WriteIsoDate(date->year, date->month, date->day, at);
  if (ms == 0) return at;
  *at++ = 'T';
  at = WriteDigits(static_cast<int>(ms / 3'600'000), 2, at);
  *at++ = ':';
  at = WriteDigits(static_cast<int>(ms / 60'000 % 60), 2, at);
  *at++ = ':';
  at = WriteDigits(static_cast<int>(ms / 1000 % 60), 2, at);
  if (const int fraction = static_cast<int>(ms % 1000); fraction != 0) {
    *at++ = '.';
    at = WriteDigits(fraction, 3, at);
    while (at[-1] == '0') --at;
  }
  return at;
}

// The ISO text of a packed date (IsoPackedDate) at `at`: its end, or null for no date.
char* WriteIsoPackedDate(uint32_t value, char* at) {
  const int day = static_cast<int>(value & 0xFF);
  const int month = static_cast<int>((value >> 8) & 0xFF);
  const int in_century = static_cast<int>(value >> 24);
  if (value == 0 || in_century > 99 || month < 1 || month > 12) return nullptr;
  const int year = in_century < 50 ? 2000 + in_century : 1900 + in_century;
  if (day < 1 || day > DaysInMonth(year, month)) return nullptr;
  return WriteIsoDate(year, month, day, at);
}

// A date as JSON: the text written at `at` (its end `written`), or null when none was; the end.
char* WriteDate(char* written, char* at, CellKind* kind) {
  *kind = written != nullptr ? CellKind::kString : CellKind::kNull;
  return written != nullptr ? written : at;
}

// An integer of `length` bytes: 4 and from 8 on signed (the first 8), the others unsigned.
char* WriteStoredInteger(const uint8_t* bytes, uint16_t length, char* at) {
  char* const end = at + 24;
  if (length == 4) return std::to_chars(at, end, static_cast<int32_t>(DecodeFixed32(bytes))).ptr;
  if (length >= 8) return std::to_chars(at, end, static_cast<int64_t>(DecodeFixed64(bytes))).ptr;
  uint64_t number = 0;
  for (uint16_t i = length; i > 0; --i) number = number << 8 | bytes[i - 1];
  return std::to_chars(at, end, number).ptr;
}

// A real as stored; a NaN or an infinity is null, with its name kept in the text.
char* WriteStoredReal(uint16_t type, const uint8_t* bytes, char* at, CellKind* kind) {
  const RealValue real = StoredReal(type, bytes);
  if (real.Class != RealValue::kFinite) {
    *kind = CellKind::kNull;
    const std::string_view name = real.Class == RealValue::kNaN ? "NaN"
                                  : real.Negative               ? "-Inf"
                                                                : "Inf";
    return std::copy(name.begin(), name.end(), at);
  }
  *kind = CellKind::kNumber;
  if (type != kExtendedType) return WriteShortest(DecodeDouble(bytes), at);
  long double value = std::ldexp(static_cast<long double>(real.Significand), real.Exponent);
  if (real.Negative) value = -value;
  if (std::fabs(value) <= std::numeric_limits<double>::max()) {
    const auto as_double = static_cast<double>(value);
    if (static_cast<long double>(as_double) == value) return WriteShortest(as_double, at);
  }
  return WriteShortest(value, at);
}

}  // namespace

char* WriteDigits(int value, int digits, char* at) {
  for (int i = digits - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return at + digits;
}

std::optional<std::string> IsoDateTime(DateTime value) {
  char text[32];
  char* end = WriteIsoDateTime(value, text);
  if (end == nullptr) return std::nullopt;
  return std::string(text, end);
}

std::string ShortestReal(double value) {
  char buffer[kValueTextRoom];
  return std::string(buffer, WriteShortest(value, buffer));
}

std::optional<std::string> IsoPackedDate(uint32_t value) {
  char text[16];
  char* end = WriteIsoPackedDate(value, text);
  if (end == nullptr) return std::nullopt;
  return std::string(text, end);
}

char* WriteShownText(const FieldDefinition& entry, const ValueLayout::Value& value,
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

char* WriteStoredText(const FieldDefinition& entry, const ValueLayout::Value& value,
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
      return WriteStoredInteger(bytes, value.length, at);
    case JsonKind::kReal:
      return WriteStoredReal(type, bytes, at, kind);
    case JsonKind::kBoolean:
      *kind = bytes[0] != 0 ? CellKind::kTrue : CellKind::kFalse;
      return at;
    case JsonKind::kDateTime:
      return WriteDate(WriteIsoDateTime(DecodeDouble(bytes), at), at, kind);
    case JsonKind::kPackedDate: {
      const uint32_t packed = DecodeFixed32(bytes);
      char* const date = WriteIsoPackedDate(packed, at);
      if (packed == 0 || date != nullptr) return WriteDate(date, at, kind);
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

void ShownValue(const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes,
                Cell* cell) {
  char text[kValueTextRoom];
  cell->text.assign(text, WriteShownText(entry, value, bytes, text, &cell->kind));
}

void StoredValue(const FieldDefinition& entry, const ValueLayout::Value& value,
                 const uint8_t* bytes, Cell* cell) {
  char text[kValueTextRoom];
  cell->text.assign(text, WriteStoredText(entry, value, bytes, text, &cell->kind));
}

}  // namespace lat

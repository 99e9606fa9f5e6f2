#include "viewer/cli/export_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/extended_real.h"
#include "latapi/number_text.h"
#include "latapi/record_codes.h"
#include "latapi/values.h"
#include "viewer/cli/command_line.h"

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

// The blanks that pad a shown value to its Width, from text[from] on.
void StripPadding(std::string* text, size_t from) {
  const size_t blanks = text->find_first_not_of(' ', from);
  text->erase(from, (blanks == std::string::npos ? text->size() : blanks) - from);
}

// The shown real in text[from, end) becomes the real with the entry's decimals and without the
// blanks that pad it to its Width; empty for NaN and infinities, which are no numbers.
void MakeRealText(const FieldDefinition& entry, const RealValue& real, std::string* text,
                  size_t from) {
  if (real.Class != RealValue::kFinite) {
    text->resize(from);
  } else if (text->size() - from < kMaxValueText) {
    StripPadding(text, from);
  } else {
    text->resize(from);
    AppendFixedPointText(real, entry.Decimals(), 0, text);
    if (text->size() - from >= kMaxValueText) {
      // A text of the full 255 characters may have been cut: it would be another number.
      text->resize(from);
      text->append(entry.FieldType() == kExtendedType ? ShortestText<long double>(real)
                                                      : ShortestText<double>(real));
    }
  }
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
CellKind AppendDate(const std::optional<std::string>& date, std::string* out) {
  if (!date) return CellKind::kNull;
  out->append(*date);
  return CellKind::kString;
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

CellKind AppendCsvText(const FieldDefinition& entry, const ValueLayout::Value& value,
                       const uint8_t* bytes, std::string* out) {
  const size_t from = out->size();
  AppendValueText(value.type, entry, bytes, out);
  const uint16_t type = value.type;
  if (IsRealType(type)) {
    const RealValue real = StoredReal(type, bytes);
    if (real.Class == RealValue::kFinite) {
      MakeRealText(entry, real, out, from);
    } else {
      StripPadding(out, from);
    }
  } else if (type == kPackedDateType && DecodeFixed32(bytes) == 0) {
    out->resize(from);
  } else if (IsStringType(type)) {  // the other texts are ASCII
    ConvertToUtf8(out, false, from);
  }
  return CellKind::kString;
}

CellKind AppendJsonText(const FieldDefinition& entry, const ValueLayout::Value& value,
                        const uint8_t* bytes, std::string* out) {
  const size_t from = out->size();
  const uint16_t type = value.type;
  // The mask is a text; a text too long to be held is shown empty.
  if (IsStringType(type != 0 ? type : entry.FieldType())) {
    AppendValueText(type, entry, bytes, out);
    ConvertToUtf8(out, false, from);
    return CellKind::kString;
  }
  if (IsIntegerType(type)) {
    AppendValueText(type, entry, bytes, out);
    return CellKind::kNumber;
  }
  if (IsRealType(type)) {
    AppendValueText(type, entry, bytes, out);
    MakeRealText(entry, StoredReal(type, bytes), out, from);
    return out->size() == from ? CellKind::kNull : CellKind::kNumber;
  }
  if (type == kYesNoType) return bytes[0] != 0 ? CellKind::kTrue : CellKind::kFalse;
  if (type == kDateTimeType) return AppendDate(IsoDate(DecodeDouble(bytes)), out);
  if (type == kPackedDateType) {
    const uint32_t packed = DecodeFixed32(bytes);
    const std::optional<std::string> date = IsoPackedDate(packed);
    if (packed == 0 || date) return AppendDate(date, out);
    // Bytes that make no date keep the viewer's text rather than being lost.
    AppendValueText(type, entry, bytes, out);
    ConvertToUtf8(out, false, from);
    return CellKind::kString;
  }
  return CellKind::kNull;
}

void CsvValue(const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes,
              Cell* cell) {
  cell->text.clear();
  cell->kind = AppendCsvText(entry, value, bytes, &cell->text);
}

void JsonValue(const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes,
               Cell* cell) {
  cell->text.clear();
  cell->kind = AppendJsonText(entry, value, bytes, &cell->text);
}

}  // namespace lat

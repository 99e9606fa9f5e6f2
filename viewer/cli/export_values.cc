#include "viewer/cli/export_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/extended_real.h"
#include "latapi/number_text.h"
#include "latapi/values.h"
#include "viewer/cli/command_line.h"

namespace lat {
namespace {

constexpr uint16_t kPackedDate = 40;
constexpr uint16_t kDateTime = 43;
constexpr uint16_t kYesNo = 32;

bool IsInteger(uint16_t type) {
  return type >= 1 && type <= 6;
}
bool IsReal(uint16_t type) {
  return type >= 7 && type <= 9;
}
bool IsString(uint16_t type) {
  return type >= 16 && type <= 31;
}

RealValue StoredReal(uint16_t type, const uint8_t* bytes) {
  return type == 9 ? DecodeExtended(bytes) : DecodeBinary64(bytes);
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

void StripPadding(std::string* shown) {
  shown->erase(0, std::min(shown->find_first_not_of(' '), shown->size()));
}

// The shown real in *text becomes the real with the entry's decimals and without the blanks
// that pad it to its Width; empty for NaN and infinities, which are no numbers.
void MakeRealText(const FieldDefinition& entry, const RealValue& real, std::string* text) {
  if (real.Class != RealValue::kFinite) {
    text->clear();
  } else if (text->size() < kMaxValueText) {
    StripPadding(text);
  } else if (*text = FixedPointText(real, entry.Decimals(), 0); text->size() >= kMaxValueText) {
    // A text of the full 255 characters may have been cut: it would be another number.
    *text = entry.FieldType() == 9 ? ShortestText<long double>(real) : ShortestText<double>(real);
  }
}

void Set(Cell* cell, CellKind kind, std::string_view text = {}) {
  cell->kind = kind;
  cell->text.assign(text);
}

// The viewer's text of the value, Windows-1252, as a string cell.
void SetShownBytes(const FieldDefinition& entry, const ValueLayout::Value& value,
                   const uint8_t* bytes, Cell* cell) {
  cell->kind = CellKind::kString;
  cell->text.clear();
  AppendValueText(value.type, entry, bytes, &cell->text);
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

void JsonDate(Cell* cell, const std::optional<std::string>& date) {
  if (date) {
    Set(cell, CellKind::kString, *date);
  } else {
    Set(cell, CellKind::kNull);
  }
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

void CsvValue(const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes,
              Cell* cell) {
  SetShownBytes(entry, value, bytes, cell);
  const uint16_t type = value.type;
  if (IsReal(type)) {
    const RealValue real = StoredReal(type, bytes);
    if (real.Class == RealValue::kFinite) {
      MakeRealText(entry, real, &cell->text);
    } else {
      StripPadding(&cell->text);
    }
  } else if (type == kPackedDate && DecodeFixed32(bytes) == 0) {
    cell->text.clear();
  } else if (IsString(type)) {  // the other texts are ASCII
    ConvertToUtf8(&cell->text, false);
  }
}

void JsonValue(const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes,
               Cell* cell) {
  SetShownBytes(entry, value, bytes, cell);
  const uint16_t type = value.type;
  // The mask is a text; a text too long to be held is shown empty.
  if (IsString(type != 0 ? type : entry.FieldType())) {
    ConvertToUtf8(&cell->text, false);
  } else if (IsInteger(type)) {
    cell->kind = CellKind::kNumber;
  } else if (IsReal(type)) {
    MakeRealText(entry, StoredReal(type, bytes), &cell->text);
    cell->kind = cell->text.empty() ? CellKind::kNull : CellKind::kNumber;
  } else if (type == kYesNo) {
    Set(cell, bytes[0] != 0 ? CellKind::kTrue : CellKind::kFalse);
  } else if (type == kDateTime) {
    JsonDate(cell, IsoDate(DecodeDouble(bytes)));
  } else if (type == kPackedDate) {
    const uint32_t packed = DecodeFixed32(bytes);
    // Bytes that make no date keep the viewer's text rather than being lost.
    if (packed != 0 && !IsoPackedDate(packed)) return ConvertToUtf8(&cell->text, false);
    JsonDate(cell, IsoPackedDate(packed));
  } else {
    Set(cell, CellKind::kNull);
  }
}

}  // namespace lat

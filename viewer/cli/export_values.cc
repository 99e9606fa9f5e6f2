#include "viewer/cli/export_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "latapi/coding.h"
#include "latapi/extended_real.h"
#include "latapi/number_text.h"
#include "latapi/values.h"
#include "viewer/cli/command_line.h"

namespace lat {
namespace {

constexpr std::string_view kMask = "********";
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

RealValue StoredReal(uint16_t type) {
  const uint8_t* bytes = ValueBuffer().data();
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

std::string_view WithoutPadding(std::string_view shown) {
  return shown.substr(std::min(shown.find_first_not_of(' '), shown.size()));
}

// The real with the entry's decimals and without the blanks that pad the shown text to its
// Width; empty for NaN and infinities, which are no numbers.
std::string RealText(const FieldDefinition& entry, const RealValue& real, const Text& shown) {
  if (real.Class != RealValue::kFinite) return {};
  // A text of the full 255 characters may have been cut: it would be another number.
  if (shown.size() < kMaxValueText) return std::string(WithoutPadding(shown));
  const Text fixed = FixedPointText(real, entry.Decimals(), 0);
  if (fixed.size() < kMaxValueText) return fixed;
  return entry.FieldType() == 9 ? ShortestText<long double>(real) : ShortestText<double>(real);
}

void Set(Cell* cell, CellKind kind, std::string_view text = {}) {
  cell->kind = kind;
  cell->text.assign(text);
}

void SetShown(Cell* cell, const Text& shown) {
  Set(cell, CellKind::kString);
  AppendUtf8(shown, false, &cell->text);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string IsoText(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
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
  const std::optional<CivilTime> civil = DecodeDateTime(value);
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

void CsvValue(const DatabaseFile& db, const FieldDefinition& entry, Cell* cell) {
  const Text shown = FormatShownValue(db, entry, FormatStyle::kRow);
  const uint16_t type = entry.FieldType();
  const bool held = entry.StorageLength() <= kValueBufferSize && shown != kMask;
  if (held && IsReal(type)) {
    const RealValue real = StoredReal(type);
    Set(cell, CellKind::kString,
        real.Class == RealValue::kFinite ? RealText(entry, real, shown) : WithoutPadding(shown));
  } else if (held && type == kPackedDate && DecodeFixed32(ValueBuffer().data()) == 0) {
    Set(cell, CellKind::kString);
  } else {
    SetShown(cell, shown);
  }
}

void JsonValue(const DatabaseFile& db, const FieldDefinition& entry, Cell* cell) {
  const Text shown = FormatShownValue(db, entry, FormatStyle::kRow);
  const uint16_t type = entry.FieldType();
  const uint8_t* bytes = ValueBuffer().data();
  if (shown == kMask || IsString(type)) {
    SetShown(cell, shown);
  } else if (entry.StorageLength() > kValueBufferSize) {
    Set(cell, CellKind::kNull);  // never held, so never shown
  } else if (IsInteger(type)) {
    Set(cell, CellKind::kNumber, shown);
  } else if (IsReal(type)) {
    const std::string text = RealText(entry, StoredReal(type), shown);
    Set(cell, text.empty() ? CellKind::kNull : CellKind::kNumber, text);
  } else if (type == kYesNo) {
    Set(cell, bytes[0] != 0 ? CellKind::kTrue : CellKind::kFalse);
  } else if (type == kDateTime) {
    JsonDate(cell, IsoDate(DecodeDouble(bytes)));
  } else if (type == kPackedDate) {
    const uint32_t packed = DecodeFixed32(bytes);
    // Bytes that make no date keep the viewer's text rather than being lost.
    if (packed != 0 && !IsoPackedDate(packed)) return SetShown(cell, shown);
    JsonDate(cell, IsoPackedDate(packed));
  } else {
    Set(cell, CellKind::kNull);
  }
}

}  // namespace lat

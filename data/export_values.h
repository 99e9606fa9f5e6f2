// The values of an export: the viewer's text of a field for CSV, a typed value for JSON.
#ifndef LAT_DATA_EXPORT_VALUES_H_
#define LAT_DATA_EXPORT_VALUES_H_

#include <cstdint>
#include <optional>
#include <string>

#include "common/felles.h"
#include "latapi/number_text.h"
#include "latapi/records.h"
#include "latapi/value_walk.h"

namespace lat {

enum class CellKind : uint8_t { kAbsent, kNull, kNumber, kTrue, kFalse, kString };

// One value of a row; text is UTF-8 (for a number, its literal). Reused from row to row.
struct Cell {
  CellKind kind = CellKind::kAbsent;
  std::string text;
};

// The room a value's text may take: the viewer's 255 characters, each up to three bytes of UTF-8.
constexpr size_t kValueTextRoom = 3 * kMaxValueText + 1;

// The text of CsvValue written at `at`, which has kValueTextRoom bytes of room; returns its end
// and sets the kind of the cell.
char* WriteCsvText(const FieldDefinition& entry, const ValueLayout::Value& value,
                   const uint8_t* bytes, char* at, CellKind* kind);
// The same for JsonValue (nothing for true, false and null).
char* WriteJsonText(const FieldDefinition& entry, const ValueLayout::Value& value,
                    const uint8_t* bytes, char* at, CellKind* kind);

// A shown value of a record, as VisitShownValues gives it, as the viewer formats it but whole:
// a real without the blanks that pad it to its Width, and an empty cell for a packed date of 0
// (no date stored; the viewer shows today's date there).
void CsvValue(const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes,
              Cell* cell);
// The same value typed: integers and reals as numbers, "Ja"/"Nei" as true/false, dates as
// ISO 8601 dates, texts as strings; null where the viewer shows nothing or no date is stored.
// A masked value stays the viewer's mask whatever its type.
void JsonValue(const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes,
               Cell* cell);

// "yyyy-mm-dd" of the date part of a date-time; empty for a value the viewer cannot show.
std::optional<std::string> IsoDate(DateTime value);
// "yyyy-mm-dd" of a packed date (byte 0 day, byte 1 month, byte 3 the year within its
// century: 00 to 49 are read as 2000 to 2049, 50 to 99 as 1950 to 1999); empty for 0 and for
// bytes that make no date.
std::optional<std::string> IsoPackedDate(uint32_t value);

}  // namespace lat

#endif  // LAT_DATA_EXPORT_VALUES_H_

// The values of the data outputs (export's tables, convert's rows): the stored value of a field,
// whole and typed, or on request the viewer's text of it.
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

// One value of a row; text is UTF-8 (for a number, its literal). A null real that is not a
// number keeps its name in text ("NaN", "Inf", "-Inf") for the outputs that can write one.
// Reused from row to row.
struct Cell {
  CellKind kind = CellKind::kAbsent;
  std::string text;
};

// The room a value's text may take: the viewer's 255 characters, each up to three bytes of UTF-8.
constexpr size_t kValueTextRoom = 3 * kMaxValueText + 1;

// The text of ShownValue written at `at`, which has kValueTextRoom bytes of room; returns its end
// and sets the kind of the cell.
char* WriteShownText(const FieldDefinition& entry, const ValueLayout::Value& value,
                     const uint8_t* bytes, char* at, CellKind* kind);
// The same for StoredValue (nothing for true, false and null).
char* WriteStoredText(const FieldDefinition& entry, const ValueLayout::Value& value,
                      const uint8_t* bytes, char* at, CellKind* kind);

// A shown value of a record, as VisitShownValues gives it, as the viewer formats it but whole:
// a real without the blanks that pad it to its Width, and an empty cell for a packed date of 0
// (no date stored; the viewer shows today's date there). Always a string.
void ShownValue(const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes,
                Cell* cell);
// The value as stored, whole and typed:
// - an integer of all its StorageLength bytes: 4 and 8 bytes (or more: the first 8) signed,
//   other lengths unsigned, as the viewer reads the short ones;
// - a binary64 as the shortest text that reads back to the same double; an extended real the
//   same when a double holds it exactly, else the shortest text that reads back to the same
//   extended value; null for NaN and the infinities;
// - "Ja"/"Nei" as true/false; a date-time as an ISO 8601 date at midnight, else as
//   yyyy-mm-ddThh:mm:ss with the milliseconds stored (.5, .25, .125 and the like); a packed date
//   as an ISO date; null where no date is stored;
// - texts as strings. A masked value stays the viewer's mask whatever its type.
void StoredValue(const FieldDefinition& entry, const ValueLayout::Value& value,
                 const uint8_t* bytes, Cell* cell);

// value, which is below 10^digits and not negative, in exactly `digits` digits at `at`; the end.
char* WriteDigits(int value, int digits, char* at);

// The shortest text that reads back to the same double.
std::string ShortestReal(double value);
// "yyyy-mm-dd", or "yyyy-mm-ddThh:mm:ss[.fff]" when the time is not midnight; empty for a value
// that makes no date (see DecodeDateTime). The time is rounded to the millisecond.
std::optional<std::string> IsoDateTime(DateTime value);

// "yyyy-mm-dd" of the date part of a date-time; empty for a value the viewer cannot show.
std::optional<std::string> IsoDate(DateTime value);
// "yyyy-mm-dd" of a packed date (byte 0 day, byte 1 month, byte 3 the year within its
// century: 00 to 49 are read as 2000 to 2049, 50 to 99 as 1950 to 1999); empty for 0 and for
// bytes that make no date.
std::optional<std::string> IsoPackedDate(uint32_t value);

}  // namespace lat

#endif  // LAT_DATA_EXPORT_VALUES_H_

// Felles: the text and date helpers that several programs of the family share.
#ifndef LAT_COMMON_FELLES_H_
#define LAT_COMMON_FELLES_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "common/text.h"

namespace lat {

// Norwegian letters of DOS code page 865 to their Windows-1252 bytes; other bytes pass.
Text OemToWindows(std::string_view text);

// "dd.mm.yy" of a packed date (byte 0 day, byte 1 month, byte 3 year); 0 gives today.
Text PackedDateText(uint32_t value);

// A date-time counts days since 30 December 1899; the fraction is the time of day.
using DateTime = double;

struct CivilTime {
  int year, month, day, hour, minute, second;
};

// The current local date-time. Tests may fix the clock.
DateTime Now();
void SetClockForTesting(std::function<DateTime()> clock);  // empty restores the real clock

DateTime EncodeDateTime(const CivilTime& t);
// Empty for NaN, infinities and dates outside the years 1 to 9999. The time is rounded to the
// second, which may carry into the next day (as the log's stamps show it).
std::optional<CivilTime> DecodeDateTime(DateTime value);
// The day of the date part alone (the value cut toward zero, before any rounding of the time),
// with the time 00:00:00; empty as for DecodeDateTime.
std::optional<CivilTime> DecodeDate(DateTime value);

// The Norwegian forms the system assumes: short date "dd.mm.yyyy", long time "hh:mm:ss".
// Both give an empty text for a value DecodeDateTime rejects.
Text ShortDateText(DateTime value);
Text LongTimeText(DateTime value);
// The standard date-time text: short date, a blank, long time; the time is left out at exactly
// midnight.
Text DateTimeText(DateTime value);
// The log's stamp: short date, a blank, long time, always both.
Text StampText(DateTime value);

}  // namespace lat

#endif  // LAT_COMMON_FELLES_H_

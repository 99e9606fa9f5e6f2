// Fixed-point text of real numbers, computed exactly on the decimal value.
#ifndef LAT_LATAPI_NUMBER_TEXT_H_
#define LAT_LATAPI_NUMBER_TEXT_H_

#include <cstdint>

#include "common/text.h"
#include "latapi/extended_real.h"

namespace lat {

constexpr size_t kMaxValueText = 255;

// `decimals` digits after a "." (no point for 0), rounded half away from zero on the exact
// value; "-" in front of a negative value; blanks on the left to at least `width` characters.
// NaN and infinities read "NaN", "Inf" and "-Inf", padded alike. Cut to 255 characters.
Text FixedPointText(const RealValue& value, uint16_t decimals, uint16_t width);
// FixedPointText written at out, which has room for 255 characters; returns its end. Allocates
// nothing for a text whose digits fit in 128 bits.
char* WriteFixedPointText(const RealValue& value, uint16_t decimals, uint16_t width, char* out);
// FixedPointText appended to *out, without allocating for a short text.
void AppendFixedPointText(const RealValue& value, uint16_t decimals, uint16_t width, Text* out);

}  // namespace lat

#endif  // LAT_LATAPI_NUMBER_TEXT_H_

// Stored real numbers (binary64 and the 80-bit x87 extended format) decoded into their exact
// binary value, without going through the host's floating point.
#ifndef LAT_LATAPI_EXTENDED_REAL_H_
#define LAT_LATAPI_EXTENDED_REAL_H_

#include <cstdint>

namespace lat {

// A finite value is exactly (negative ? -1 : 1) x Significand x 2^Exponent.
struct RealValue {
  enum Kind : uint8_t { kFinite, kInfinite, kNaN };
  Kind Class = kFinite;
  bool Negative = false;
  uint64_t Significand = 0;
  int32_t Exponent = 0;
};

// 8 little-endian bytes of an IEEE 754 binary64.
RealValue DecodeBinary64(const uint8_t* bytes);
// 10 little-endian bytes: a 64-bit significand with its integer bit, then sign and 15-bit
// exponent. Encodings the x87 rejects (pseudo-infinities, pseudo-NaNs) read as NaN.
RealValue DecodeExtended(const uint8_t* bytes);

}  // namespace lat

#endif  // LAT_LATAPI_EXTENDED_REAL_H_

#include "latapi/extended_real.h"

#include "latapi/coding.h"

namespace lat {

RealValue DecodeBinary64(const uint8_t* bytes) {
  const uint64_t bits = DecodeFixed64(bytes);
  const auto biased = static_cast<int32_t>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  RealValue v;
  v.Negative = (bits >> 63) != 0;
  if (biased == 0x7FF) {
    v.Class = fraction == 0 ? RealValue::kInfinite : RealValue::kNaN;
  } else if (biased == 0) {
    v.Significand = fraction;  // subnormal
    v.Exponent = -1074;
  } else {
    v.Significand = fraction | (uint64_t{1} << 52);
    v.Exponent = biased - 1075;
  }
  return v;
}

RealValue DecodeExtended(const uint8_t* bytes) {
  constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
  const uint16_t sign_exponent = DecodeFixed16(bytes + 8);
  const int32_t biased = sign_exponent & 0x7FFF;
  RealValue v;
  v.Negative = (sign_exponent >> 15) != 0;
  v.Significand = DecodeFixed64(bytes);
  if (biased == 0x7FFF) {
    v.Class = v.Significand == kIntegerBit ? RealValue::kInfinite : RealValue::kNaN;
    v.Significand = 0;
  } else {
    // Denormals share the smallest exponent; the explicit integer bit needs no special case.
    v.Exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
  }
  return v;
}

}  // namespace lat

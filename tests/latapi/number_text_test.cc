#include "latapi/number_text.h"

#include <gtest/gtest.h>
#include <cmath>

#include "latapi/coding.h"

namespace lat {
namespace {

RealValue Binary64(double v) {
  uint8_t bytes[8];
  EncodeDouble(bytes, v);
  return DecodeBinary64(bytes);
}

RealValue Extended(uint16_t sign_exponent, uint64_t significand) {
  uint8_t bytes[10];
  EncodeFixed64(bytes, significand);
  EncodeFixed16(bytes + 8, sign_exponent);
  return DecodeExtended(bytes);
}

constexpr uint64_t kOne = uint64_t{1} << 63;

struct Case {
  RealValue value;
  uint16_t decimals, width;
  std::string text;
};

TEST(FixedPointText, RoundsTheExactValueHalfAwayFromZero) {
  const Case cases[] = {
      {Binary64(3.14159), 2, 8, "    3.14"},
      {Binary64(3.14159), 0, 8, "       3"},
      {Binary64(0.125), 2, 0, "0.13"},  // an exact tie; printf would give 0.12
      {Binary64(-0.125), 2, 0, "-0.13"},
      {Binary64(2.5), 0, 0, "3"},
      {Binary64(0.5), 0, 0, "1"},
      {Binary64(1.005), 2, 0, "1.00"},  // stored as 1.00499999...
      {Binary64(9.995), 2, 0, "9.99"},
      {Binary64(9.9951), 2, 6, " 10.00"},
      {Binary64(-0.001), 2, 0, "-0.00"},
      {Binary64(-0.0), 1, 0, "0.0"},
      {Binary64(1.5), 4, 10, "    1.5000"},
      {Binary64(123.456), 1, 2, "123.5"},
      {Binary64(1e23), 0, 0, "99999999999999991611392"},
      {Binary64(5e-324), 3, 0, "0.000"},
      {Binary64(NAN), 2, 5, "  NaN"},
      {Binary64(INFINITY), 2, 0, "Inf"},
      {Binary64(-INFINITY), 2, 5, " -Inf"},
      {Extended(0x3FFF, kOne), 0, 0, "1"},
      {Extended(0xC000, 0xA000000000000000), 1, 0, "-2.5"},
      {Extended(0x4000, 0xC90FCF80DC33721D), 2, 8, "    3.14"},
      // 64 significant bits: 2^64 - 1 and 1 + 2^-60 are lost in a double.
      {Extended(0x403E, ~uint64_t{0}), 0, 0, "18446744073709551615"},
      {Extended(0x3FFF, kOne | 8), 18, 0, "1.000000000000000001"},
      {Extended(0x0000, 1), 3, 0, "0.000"},  // the smallest denormal
      {Extended(0x7FFF, kOne), 1, 0, "Inf"},
      {Extended(0xFFFF, kOne), 1, 0, "-Inf"},
      {Extended(0x7FFF, kOne | 1), 1, 0, "NaN"},
      {Extended(0x7FFF, 0), 1, 0, "NaN"},  // pseudo-infinity
  };
  for (const Case& c : cases)
    EXPECT_EQ(FixedPointText(c.value, c.decimals, c.width), c.text) << c.text;
}

// Either side of what fits in 128 bits: ten to the decimals times the significand, shifted.
TEST(FixedPointText, ExactOnBothSidesOfTheWideLimit) {
  const Case cases[] = {
      {Extended(0x403E, ~uint64_t{0}), 19, 0, "18446744073709551615." + std::string(19, '0')},
      {Extended(0x403E, ~uint64_t{0}), 20, 0, "18446744073709551615." + std::string(20, '0')},
      {Extended(0x407E, kOne), 0, 0, "170141183460469231731687303715884105728"},  // 2^127
      {Extended(0x407F, kOne), 0, 0, "340282366920938463463374607431768211456"},  // 2^128
      {Extended(0x3FBF, kOne), 19, 0, "0.0000000000000000001"},                   // 2^-64 rounds up
      {Extended(0x3FBE, kOne), 19, 0, "0.0000000000000000000"},                   // 2^-65 does not
      {Extended(0xBFBF, kOne), 19, 23, " -0.0000000000000000001"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FixedPointText(c.value, c.decimals, c.width), c.text) << c.text;
}

TEST(FixedPointText, LongResultsAreCutTo255) {
  const std::string two_to_1024 =
      "17976931348623159077293051907890247336179769789423065727343008115773267580550096313270847"
      "73224075360211201138798713933576587897688144166224928474306394741243777678934248654852763"
      "022196012460941194530829520850057688381506823424628814739131105408272371633505106845862982";
  // 2^1024 is out of double's range.
  EXPECT_EQ(FixedPointText(Extended(0x43FF, kOne), 2, 0), two_to_1024.substr(0, 255));
  EXPECT_EQ(FixedPointText(Binary64(1e300), 0, 0).substr(0, 20), "10000000000000000525");

  const std::string many_decimals = FixedPointText(Binary64(1.5), 600, 0);
  EXPECT_EQ(many_decimals, "1.5" + std::string(252, '0'));
  EXPECT_EQ(FixedPointText(Binary64(1.5), 2, 300), std::string(255, ' '));
  // The padding counts the decimals that were cut away.
  EXPECT_EQ(FixedPointText(Binary64(1.5), 260, 263), " 1.5" + std::string(251, '0'));
  // The largest exponent and the most decimals still finish.
  EXPECT_EQ(FixedPointText(Extended(0x7FFE, ~uint64_t{0}), 0, 0).size(), 255u);
  EXPECT_EQ(FixedPointText(Extended(0x0000, 1), 65535, 0), "0." + std::string(253, '0'));
}

}  // namespace
}  // namespace lat

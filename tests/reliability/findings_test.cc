// What the fuzzers found, pinned down where it was mended. The inputs themselves are replayed
// from findings/ through the fuzz targets (FuzzFindings.*).
#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <vector>

#include "latapi/extended_real.h"
#include "latapi/number_text.h"
#include "ls_reg/ini_file.h"

namespace lat {
namespace {

// The decimal digits of 5^n, by schoolbook multiplication.
std::string FivePower(int n) {
  std::string digits = "1";  // least significant first
  for (int i = 0; i < n; ++i) {
    int carry = 0;
    for (char& d : digits) {
      const int v = (d - '0') * 5 + carry;
      d = static_cast<char>('0' + v % 10);
      carry = v / 10;
    }
    if (carry != 0) digits += static_cast<char>('0' + carry);
  }
  return std::string(digits.rbegin(), digits.rend());
}

TEST(FindingsTest, ManyDecimalsOfASmallRealAreExactWithoutWorkingThemAllOut) {
  // 2^-300 = 5^300 / 10^300: 300 exact decimals, of which the text shows 253.
  const RealValue tiny{RealValue::kFinite, false, 1, -300};
  const std::string five = FivePower(300);
  const std::string decimals = std::string(300 - five.size(), '0') + five;
  EXPECT_EQ(FixedPointText(tiny, 400, 0), "0." + decimals.substr(0, 253));
  // The padding still counts every decimal, those not worked out included.
  EXPECT_EQ(FixedPointText(tiny, 400, 403), " 0." + decimals.substr(0, 252));
  EXPECT_EQ(FixedPointText({RealValue::kFinite, true, 3, -300}, 1000, 0).substr(0, 97),
            "-0." + std::string(89, '0') + "14727");  // 3 x 2^-300 = 1.4727...e-90

  // A screen of the slowest values there are (the smallest extended, the most decimals: 40 rows
  // of 25 columns) took seconds to paint, 4 ms a value; now all of it takes a few.
  const RealValue smallest{RealValue::kFinite, false, 1, -16445};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 40 * 25; ++i) FixedPointText(smallest, 65535, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(FindingsTest, CarriageReturnsEndingALineAreLineEndDebris) {
  // A file with LF line ends and a stray CR before one of them: a CR kept in the line became a
  // CR LF at the write-back, and the value lost one CR at every save.
  for (const char* text : {"[S]\nk=v\r\r\n", "[S]\r\nk=v\r\r\r\n", "[S]\nk=v\r\r"}) {
    SCOPED_TRACE(text);
    const IniFile ini = IniFile::Parse(text);
    EXPECT_EQ(ini.Find("S", "k"), "v");
    const std::string written = ini.Serialize();
    EXPECT_EQ(IniFile::Parse(written).Serialize(), written);
  }
}

}  // namespace
}  // namespace lat

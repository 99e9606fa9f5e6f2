#include "common/felles.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <string>

namespace lat {
namespace {

TEST(Felles, OemToWindowsConvertsTheSevenBytesOnce) {
  EXPECT_EQ(OemToWindows("bl\x86"
                         "b\x91r \x9B"
                         "l \x8F\x92\x9D \xF8"),
            W("blåbær øl ÅÆØ °"));
  EXPECT_EQ(OemToWindows("plain \x80\x84"), "plain \x80\x84");
}

// Every byte at once, and each alone: the seven pairs are swapped, all other bytes kept.
TEST(Felles, OemToWindowsKeepsEveryOtherByte) {
  const std::map<unsigned char, unsigned char> pairs = {{0x86, 0xE5}, {0x8F, 0xC5}, {0x91, 0xE6},
                                                        {0x92, 0xC6}, {0x9B, 0xF8}, {0x9D, 0xD8},
                                                        {0xF8, 0xB0}};
  std::string all;
  std::string expected;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const auto pair = pairs.find(byte);
    const char want = static_cast<char>(pair == pairs.end() ? byte : pair->second);
    all += static_cast<char>(byte);
    expected += want;
    EXPECT_EQ(OemToWindows(std::string(1, static_cast<char>(byte))), std::string(1, want)) << b;
  }
  EXPECT_EQ(OemToWindows(all), expected);
}

TEST(Felles, PackedDateText) {
  SetClockForTesting([] { return EncodeDateTime({2026, 12, 24, 10, 0, 0}); });
  struct Case {
    uint32_t value;
    const char* text;
  } cases[] = {
      {0x07140305, "05.03.07"},
      {0x63000C1F, "31.12.99"},
      {0x7B7B7B7B, "12.12.12"},
      {0, "24.12.2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(PackedDateText(c.value), c.text) << c.value;
  SetClockForTesting({});
}

TEST(Felles, DateTimeTexts) {
  EXPECT_EQ(ShortDateText(0.0), "30.12.1899");
  EXPECT_EQ(DateTimeText(EncodeDateTime({2011, 1, 30, 0, 0, 0})), "30.01.2011");
  EXPECT_EQ(DateTimeText(EncodeDateTime({2011, 1, 30, 9, 5, 7})), "30.01.2011 09:05:07");
  EXPECT_EQ(StampText(EncodeDateTime({2011, 1, 30, 0, 0, 0})), "30.01.2011 00:00:00");
  EXPECT_EQ(DateTimeText(-1.25), "29.12.1899 06:00:00");
  // Seconds are rounded half away from zero, and a day's last half second is the next day.
  EXPECT_EQ(StampText(2.5 / 86400), "30.12.1899 00:00:03");
  EXPECT_EQ(StampText(-1.5 / 86400), "30.12.1899 00:00:02");
  EXPECT_EQ(StampText(0.999999999), "31.12.1899 00:00:00");
  EXPECT_EQ(ShortDateText(NAN), "");
  EXPECT_EQ(ShortDateText(INFINITY), "");
  EXPECT_EQ(ShortDateText(1e300), "");
  EXPECT_EQ(ShortDateText(2958465.0), "31.12.9999");
}

}  // namespace
}  // namespace lat

#include "common/text.h"

#include <gtest/gtest.h>

namespace lat {
namespace {

TEST(Text, LiteralsRoundTripThroughWindows1252) {
  EXPECT_EQ(W("ÆØÅæøå"), "\xC6\xD8\xC5\xE6\xF8\xE5");
  EXPECT_EQ(W("€‰"), "\x80\x89");
  EXPECT_EQ(W("Ω"), "?");
  EXPECT_EQ(ToUtf8(W("Søkefeil på disken €")), "Søkefeil på disken €");
}

TEST(Text, TerminalOutputHidesControlAndUndefinedBytes) {
  EXPECT_EQ(ToUtf8(std::string("a\x01\x7F\x81\x8D\x8F\x90\x9D\x80", 9), true), "a???????€");
  // Without the terminal rule nothing is lost: an undefined byte keeps its number.
  EXPECT_EQ(ToUtf8("\x81"), "\xC2\x81");
}

TEST(Text, UpperCaseFollowsWindows1252) {
  EXPECT_EQ(UpperCase(W("blåbær øl ß ÿ š")), W("BLÅBÆR ØL ß Ÿ Š"));
}

TEST(Text, CutKeepsAtMostN) {
  EXPECT_EQ(Cut("abcdef", 3), "abc");
  EXPECT_EQ(Cut("ab", 3), "ab");
}

}  // namespace
}  // namespace lat

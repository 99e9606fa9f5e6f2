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

#ifndef _WIN32  // Windows takes UTF-16 of the system's texts instead (wide_text_test)
TEST(Text, PlatformTextsBecomeWindows1252AndGoBackWhole) {
  EXPECT_EQ(FromPlatform("/home/kåre/Åse.pdb"), W("/home/kåre/Åse.pdb"));
  EXPECT_EQ(ToPlatform(W("/home/kåre/Ødegård.pdb")), "/home/kåre/Ødegård.pdb");
  // Bytes that are no UTF-8 (a stray continuation, a Latin-1 letter, an overlong slash, a
  // surrogate, a cut sequence) are one '?' each.
  EXPECT_EQ(FromPlatform("a\x80"
                         "b\xC5se\xC0\xAF\xED\xA0\x80\xE2\x82"),
            "a?b?se???????");
  // The undefined bytes ToUtf8 gives as C1 controls come back as they were.
  EXPECT_EQ(FromPlatform(ToUtf8("\x81\x9D")), "\x81\x9D");
}

TEST(Text, PathsWithCharactersWindows1252CannotHoldStillReachTheirFiles) {
  const std::string folder = "/tmp/Ωmega\xFF";
  EXPECT_EQ(FromPlatform(folder + "/日本.pdb"), "/tmp/?mega?/??.pdb");
  EXPECT_EQ(ToPlatform("/tmp/?mega?/??.pdb"), folder + "/日本.pdb");
  // A path made from the text, or from its folder, finds the platform's bytes of that part.
  EXPECT_EQ(ToPlatform("/tmp/?mega?/??.pdb.backup"), folder + "/日本.pdb.backup");
  EXPECT_EQ(ToPlatform(W("/tmp/?mega?/Ødegård.pdb")), folder + "/Ødegård.pdb");
  // A '?' that was typed as one stays.
  EXPECT_EQ(ToPlatform("/tmp/what?.pdb"), "/tmp/what?.pdb");
}
#endif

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

#include "common/wide_text.h"

#include <gtest/gtest.h>

namespace lat {
namespace {

TEST(WideText, EveryByteRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(FromWide(WideText(all)), all);
}

TEST(WideText, NorwegianLettersAndTheHighRow) {
  EXPECT_EQ(WideText(W("Søkefeil på disken €")), L"Søkefeil på disken \u20AC");
  EXPECT_EQ(WideText("\x81\x9D"), std::wstring(L"\u0081\u009D"));
  EXPECT_EQ(FromWide(L"BLÅBÆR \u2019\u0178"), W("BLÅBÆR ’Ÿ"));
}

TEST(WideText, WhatWindows1252CannotHoldBecomesQuestionMarks) {
  EXPECT_EQ(FromWide(L"a\u03A9b"), "a?b");
  // A pair is one character; a lone half is one too.
  EXPECT_EQ(FromWide(std::wstring{L'x', wchar_t(0xD83D), wchar_t(0xDE00), L'y'}), "x?y");
  EXPECT_EQ(FromWide(std::wstring{wchar_t(0xDC00), L'z'}), "?z");
}

}  // namespace
}  // namespace lat

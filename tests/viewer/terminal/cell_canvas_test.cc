// The terminal's paint box: the characters of the grid show prints, with the looks the
// painter drew them in, and only the lines drawn on reported changed.
#include <gtest/gtest.h>

#include "viewer/terminal/cell_canvas.h"
#include "viewer/terminal/screen.h"

namespace lat {
namespace {

TEST(CellCanvasTest, KeepsTheGridsCharactersWithTheirLooks) {
  CellCanvas canvas(3, 10);
  canvas.TakeChangedLines();
  canvas.SetBrushColor(kYellow);
  canvas.FillRect({0, 1, 10, 2});  // the selected row
  canvas.SetFontColor(kNavy);
  canvas.SetBold(true);
  canvas.TextOut(4, 1, "Kunder og mer");  // cut at the right edge
  canvas.SetBrushColor(kNavy);
  canvas.Ellipse(2, 1, 2, 1);
  EXPECT_EQ(canvas.Line(1), " *> Kunder");
  EXPECT_EQ(canvas.Look(0, 1), (CellLook{kYellow, kBlack, false}));
  EXPECT_EQ(canvas.Look(2, 1), (CellLook{kYellow, kNavy, true}));
  EXPECT_EQ(canvas.Look(9, 1), (CellLook{kYellow, kNavy, true}));
  EXPECT_EQ(canvas.Look(9, 2), CellLook{});
  EXPECT_EQ(canvas.TakeChangedLines(), std::vector<int32_t>{1});
  EXPECT_TRUE(canvas.TakeChangedLines().empty());
  canvas.TextOut(0, 7, "utenfor");  // below the last line: nothing
  EXPECT_TRUE(canvas.TakeChangedLines().empty());
}

// A database's control bytes never reach the terminal; a locale that cannot write a letter
// gets '?'.
TEST(ShownCharactersTest, ControlsAndWhatTheLocaleCannotWriteAreQuestionMarks) {
  const std::array<wchar_t, 256> utf8 = ShownCharacters(true);
  for (const int control : {0x00, 0x07, 0x1b, 0x7f, 0x81, 0x9d}) {
    EXPECT_EQ(utf8[static_cast<size_t>(control)], L'?') << control;
  }
  EXPECT_EQ(utf8[0xe5], L'å');
  EXPECT_EQ(utf8[0x80], L'€');
  EXPECT_EQ(utf8['A'], L'A');
  const std::array<wchar_t, 256> ascii = ShownCharacters(false);  // the tests' C locale
  EXPECT_EQ(ascii[0xe5], L'?');
  EXPECT_EQ(ascii['A'], L'A');
  EXPECT_EQ(TypedUtf8(L"Ås €"), "Ås €");
}

}  // namespace
}  // namespace lat

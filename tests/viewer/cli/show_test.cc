#include "viewer/cli/show.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "common/text.h"
#include "latapi/database_file.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/cli/exit_status.h"
#include "viewer/grid_canvas.h"

namespace lat {
namespace {

using testing::ErrorCase;
using testing::Field;
using testing::Values;

// shop.pdb: "Data" holds "Varer" with two typed records, "Tom", and "Lenke" to a file that is
// not there; root.pdb holds only its root.
class ShowTest : public testing::CommandTest<ShowCommand> {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, "shop.pdb"));
    const std::vector<int32_t> made =
        testing::BuildTree(db, "Definitions\nData\n  Varer\n  Tom\n  Lenke\n");
    const int32_t vare = testing::AddDefinition(
        db, "Vare",
        {Field("Nr", testing::kInteger, 4, 5), Field("Navn", testing::kString, 21, 12),
         Field("Pris", testing::kReal, 8, 9, 2), Field("Aktiv", testing::kYesNo, 1, 6),
         Field("Dato", testing::kDate, 8, 10)});
    db.Datapointer.Load(made[2]);
    testing::AddData(
        db, kRight, vare,
        Values().Integer(1).String(W("Øl, lys"), 21).Real(24.5).YesNo(true).Date(2024, 5, 17));
    second_ = testing::AddData(db, kDown, vare,
                               Values()
                                   .Integer(22)
                                   .String(W("Brød, grovt og godt"), 21)
                                   .Real(-9.999)
                                   .YesNo(false)
                                   .Date(1999, 12, 31));
    testing::MakeLink(db, made[4], "gone.pdb", 0);
    DatabaseFile root;
    ASSERT_TRUE(testing::AttachNewDatabase(root, "root.pdb"));
  }

  int32_t second_ = 0;
};

struct ShowCase {
  const char* name;
  std::vector<Text> args;
  const char* output;
};

class ShowOutputTest : public ShowTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowOutputTest, PrintsTheGridAfterTheLastClick) {
  const std::string shop = fs_.Contents("shop.pdb");
  const std::string root = fs_.Contents("root.pdb");
  EXPECT_EQ(Run(GetParam().args), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), GetParam().output);
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(fs_.Contents("shop.pdb"), shop);  // never changed
  EXPECT_EQ(fs_.Contents("root.pdb"), root);
}

constexpr const char* kFirstScreen =
    "\n"
    "<*> Varer\n"
    "    Tom\n"
    "  @ Lenke\n";
constexpr const char* kGoods =
    "    Nr   Navn        Pris     Aktiv Dato\n"
    "<*  1    Øl, lys        24.50 Ja    17.05.2024\n"
    "    22   Brød, grovt   -10.00 Nei   31.12.1999\n";

INSTANTIATE_TEST_SUITE_P(
    Screens, ShowOutputTest,
    ::testing::Values(
        ShowCase{"WhereOpenLeavesTheCursor", {"shop.pdb"}, kFirstScreen},
        ShowCase{"EnvironmentSwitchesArePassedOver",
                 {"--debug", "shop.pdb", "--user", "ola", "-ip", "1.2.3.4", "-install"},
                 kFirstScreen},
        ShowCase{"IntoTheSubList", {"shop.pdb", "--click", "3,1"}, kGoods},
        ShowCase{"BackToTheParent", {"shop.pdb", "--click", "3,1", "--click", "0,1"}, kFirstScreen},
        ShowCase{"SelectionOnly",
                 {"shop.pdb", "--click", "3,1", "--click", "20,2"},
                 "    Nr   Navn        Pris     Aktiv Dato\n"
                 "<   1    Øl, lys        24.50 Ja    17.05.2024\n"
                 " *  22   Brød, grovt   -10.00 Nei   31.12.1999\n"},
        ShowCase{"ClickOnTheHeaderRow", {"shop.pdb", "--click", "40,0"}, kFirstScreen},
        ShowCase{
            "TheRoot", {"shop.pdb", "0"}, "\n *  [START]\n    Definitions\n    Vare\n  > Data\n"},
        ShowCase{"RootOnlyFile", {"root.pdb"}, "\n *  [START]\n"}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return info.param.name; });

TEST_F(ShowTest, APositionSelectsThatRecordInItsList) {
  EXPECT_EQ(Run({"shop.pdb", Dec(second_)}), kExitOk);
  EXPECT_EQ(out_.str(),
            "    Nr   Navn        Pris     Aktiv Dato\n"
            "<   1    Øl, lys        24.50 Ja    17.05.2024\n"
            " *  22   Brød, grovt   -10.00 Nei   31.12.1999\n");
}

class ShowErrorTest : public ShowTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ShowErrorTest, ExitsWithAShortMessage) {
  ExpectShortMessage(GetParam());
}

#define USAGE "\nBruk: lattisan show FIL [POS] [--click X,Y]... [--key NAVN]...\n"

INSTANTIATE_TEST_SUITE_P(
    Errors, ShowErrorTest,
    ::testing::Values(ErrorCase{"NoFile", {}, kExitUsage, "lattisan show: FIL mangler" USAGE},
                      ErrorCase{"OnlySwitches",
                                {"--user", "shop.pdb"},
                                kExitUsage,
                                "lattisan show: FIL mangler" USAGE},
                      ErrorCase{"PositionNotANumber",
                                {"shop.pdb", "12a"},
                                kExitUsage,
                                "lattisan show: POS er ikke et heltall: 12a" USAGE},
                      ErrorCase{"TooMany",
                                {"shop.pdb", "0", "1"},
                                kExitUsage,
                                "lattisan show: for mange argumenter: 1" USAGE},
                      ErrorCase{"ClickWithoutValue",
                                {"shop.pdb", "--click"},
                                kExitUsage,
                                "lattisan show: --click mangler X,Y" USAGE},
                      ErrorCase{"ClickWithoutComma",
                                {"shop.pdb", "--click", "3"},
                                kExitUsage,
                                "lattisan show: ugyldig klikk: 3" USAGE},
                      ErrorCase{"ClickRefusedBeforeALaterError",
                                {"shop.pdb", "--click", "3", "0", "1"},
                                kExitUsage,
                                "lattisan show: ugyldig klikk: 3" USAGE},
                      ErrorCase{"NegativeClick",
                                {"shop.pdb", "--click", "-1,2"},
                                kExitUsage,
                                "lattisan show: ugyldig klikk: -1,2" USAGE},
                      ErrorCase{"UnknownOption",
                                {"shop.pdb", "--zoom"},
                                kExitUsage,
                                "lattisan show: ukjent valg: --zoom" USAGE},
                      ErrorCase{"NegativePosition",
                                {"root.pdb", "-1"},
                                kExitUsage,
                                "lattisan show: POS -1 er ikke en pekerpost i filen (256 byte)\n"},
                      ErrorCase{"MissingFile",
                                {"missing.pdb"},
                                kExitCannotOpen,
                                "Kan ikke åpne databasen missing.pdb: Filen fins ikke\n"}),
    testing::ErrorCaseName);

TEST_F(ShowTest, APositionMustBeTheStartOfAPointerRecord) {
  const auto size = Dec(static_cast<int64_t>(fs_.Contents("shop.pdb").size()));
  EXPECT_EQ(Run({"shop.pdb", "256"}), kExitOk);
  // Inside the file, but a header record and the middle of a pointer record: refused, as tree
  // and export refuse them.
  for (const char* pos : {"512", "300", "12345678"}) {
    EXPECT_EQ(Run({"shop.pdb", pos}), kExitUsage) << pos;
    EXPECT_EQ(err_.str(), "lattisan show: POS " + std::string(pos) +
                              " er ikke en pekerpost i filen (" + size + " byte)\n");
  }
}

TEST_F(ShowTest, ALinkToAFileThatCannotBeOpenedShowsNothing) {
  EXPECT_EQ(Run({"shop.pdb", "--click", "3,3", "--click", "3,1"}), kExitCannotOpen);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "Kan ikke åpne databasen gone.pdb: Filen fins ikke\n");
}

TEST(GridCanvasTest, CellsOfTextsFillsAndDiscs) {
  GridCanvas grid(3, 12);
  grid.TextOut(2, 0, "abcdefghijklmn");  // clipped at the width
  grid.TextOut(-1, 1, "xyz");
  grid.TextOut(0, 5, "outside");
  grid.SetBrushColor(kRed);
  grid.Ellipse(0, 2, 1, 3);
  grid.SetBrushColor(kNavy);
  grid.Ellipse(2, 2, 3, 3);
  EXPECT_EQ(grid.Line(0), "  abcdefghij");
  EXPECT_EQ(grid.Line(1), "yz");
  EXPECT_EQ(grid.Line(2), "< >");
  grid.SetBrushColor(kYellow);
  grid.FillRect({0, 1, 12, 3});  // blanks, and marks the selected row
  EXPECT_EQ(grid.Line(1), " *");
  EXPECT_EQ(grid.Line(2), " *");
  grid.SetBrushColor(kWhite);
  grid.FillRect({3, 0, 6, 1});
  EXPECT_EQ(grid.Line(0), "  a   efghij");
  EXPECT_EQ(grid.ClipRect(), (Rect{0, 0, 12, 3}));
  // Blank again, then texts far off either side, and one over another.
  grid.Clear();
  for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(grid.Line(y), "") << y;
  grid.TextOut(INT32_MIN, 0, "lost");
  grid.TextOut(12, 0, "lost");
  grid.TextOut(INT32_MAX, 0, "lost");
  grid.TextOut(-3, 1, "abc");
  grid.TextOut(5, 1, "vwxyz");
  grid.TextOut(4, 1, "12");
  EXPECT_EQ(grid.Line(0), "");
  EXPECT_EQ(grid.Line(1), "    12wxyz");
}

}  // namespace
}  // namespace lat

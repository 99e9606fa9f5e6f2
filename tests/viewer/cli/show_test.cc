#include "viewer/cli/show.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/tree.h"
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
    first_ = testing::AddData(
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

  int32_t first_ = 0;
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

// A list of three definitions each inheriting the next: a click that only selects repaints two
// rows, which load their own definitions; the header stays the one painted.
TEST_F(ShowTest, TheHeaderAfterAClickIsTheOnePainted) {
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachNewDatabase(db, "staff.pdb"));
  const std::vector<int32_t> made = testing::BuildTree(db, "Definitions\nData\n  Folk\n");
  const auto parent = [](std::string_view name) { return Field(name, kParentReferenceType, 0, 0); };
  const int32_t person = testing::AddDefinition(
      db, "Person",
      {Field("Fornavn", testing::kString, 9, 8), Field("Etternavn", testing::kString, 9, 10)});
  const int32_t ansatt = testing::AddDefinition(
      db, "Ansatt", {parent("Person"), Field("Nr", testing::kInteger, 4, 4)});
  const int32_t leder =
      testing::AddDefinition(db, "Leder",
                             {parent("Ansatt"), Field("Niva", testing::kInteger, 4, 4),
                              Field("Aktiv", testing::kYesNo, 1, 5)});
  const Values kari = Values().String("Kari", 9).String("Nord", 9);
  db.Datapointer.Load(made[2]);
  testing::AddData(db, kRight, leder, Values(kari).Integer(1).Integer(3).YesNo(true));
  testing::AddData(db, kDown, ansatt, Values(kari).Integer(2));
  testing::AddData(db, kDown, person, kari);
  const std::string all = "    Fornavn Etternavn Nr  NivaAktiv\n";
  EXPECT_EQ(Run({"staff.pdb", "--click", "3,1"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), all +
                            "<*  Kari    Nord      1   3   Ja\n"
                            "    Kari    Nord      2\n"
                            "    Kari    Nord\n");
  for (const char* row : {"20,3", "20,2"}) {
    EXPECT_EQ(Run({"staff.pdb", "--click", "3,1", "--click", row}), kExitOk) << err_.str();
    EXPECT_EQ(out_.str().substr(0, all.size()), all) << row;
  }
}

// The user table's passwords, its own and those a definition inherits, show as stored only when
// asked for; a value of the masked type never does.
TEST_F(ShowTest, PasswordsShowOnlyWhenAskedFor) {
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachNewDatabase(db, "users.pdb"));
  const std::vector<int32_t> made = testing::BuildTree(db, "Definitions\nData\n  Brukere\n");
  const int32_t users = testing::AddDefinition(
      db, "Database Bruker",
      {Field("Brukernavn", testing::kString, 9, 6), Field("Passord", testing::kString, 9, 9),
       Field("Kode", kPasswordType, 9, 9)});
  const int32_t boss = testing::AddDefinition(db, "Sjef",
                                              {Field("Database Bruker", kParentReferenceType, 0, 0),
                                               Field("Niva", testing::kInteger, 4, 4)});
  db.Datapointer.Load(made[2]);
  testing::AddData(db, kRight, users,
                   Values().String("ola", 9).String("hemmelig", 9).String("kode", 9));
  testing::AddData(db, kDown, boss,
                   Values().String("kari", 9).String("skjult", 9).String("kode", 9).Integer(2));
  const std::vector<Text> show = {"users.pdb", "--click", "3,1"};
  const std::string masked =
      "    BrukerPassord  Kode\n"
      "<*  ola   ******** ********\n"
      "    kari  ******** ******** 2\n";
  const std::string stored =
      "    BrukerPassord  Kode\n"
      "<*  ola   hemmelig ********\n"
      "    kari  skjult   ******** 2\n";
  struct Case {
    std::vector<Text> more;
    const std::string& output;
  };
  for (const Case& c : {Case{{}, masked}, Case{{"--passwords"}, stored}, Case{{}, masked}}) {
    std::vector<Text> args = show;
    args.insert(args.end(), c.more.begin(), c.more.end());
    EXPECT_EQ(Run(args), kExitOk) << err_.str();
    EXPECT_EQ(out_.str(), c.output);
  }
  std::ostringstream tree;
  EXPECT_EQ(TreeCommand({"users.pdb", "--passwords"}, tree, err_), kExitOk);
  EXPECT_NE(tree.str().find("kari, skjult, ********, 2"), std::string::npos) << tree.str();
  tree.str("");
  EXPECT_EQ(TreeCommand({"users.pdb"}, tree, err_), kExitOk);
  EXPECT_EQ(tree.str().find("skjult"), std::string::npos) << tree.str();
}

class ShowErrorTest : public ShowTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ShowErrorTest, ExitsWithAShortMessage) {
  ExpectShortMessage(GetParam());
}

#define USAGE "\nBruk: lattisan show FIL [POS] [--click X,Y]... [--key NAVN]... [--passwords]\n"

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

// A list that cannot be read from its first record to its last is shown as far as it goes, and
// show ends as tree and export do.
TEST_F(ShowTest, AListThatCannotBeReadWholeEndsWithExitOne) {
  constexpr int32_t kUp = 8;
  constexpr int32_t kDown = 12;
  struct Damage {
    const char* name;
    bool second;     // of the second record, else of the first
    int32_t link;    // its offset in the record
    int32_t target;  // -1: the first record
  };
  const Damage damages[] = {{"ring", true, kDown, -1},
                            {"down past the end", true, kDown, 1 << 30},
                            {"down into a record", true, kDown, 300},
                            {"up past the end", false, kUp, 1 << 30}};
  const std::string whole = fs_.Contents("shop.pdb");
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    std::string bytes = whole;
    EncodeFixed32(
        reinterpret_cast<uint8_t*>(bytes.data()) + (damage.second ? second_ : first_) + damage.link,
        static_cast<uint32_t>(damage.target < 0 ? first_ : damage.target));
    fs_.SetContents("shop.pdb", bytes);
    EXPECT_EQ(Run({"shop.pdb", Dec(first_)}), kExitDamaged);
    EXPECT_THAT(out_.str(), ::testing::HasSubstr("Øl, lys"));
    EXPECT_EQ(err_.str(), "lattisan show: listen kunne ikke leses hel (se lattisan check)\n");
  }
  // Cut in the middle of the list: the first record's Down leads past the end.
  fs_.SetContents("shop.pdb", whole.substr(0, static_cast<size_t>(second_) + 100));
  EXPECT_EQ(Run({"shop.pdb", Dec(first_)}), kExitDamaged);
  fs_.SetContents("shop.pdb", whole);
  EXPECT_EQ(Run({"shop.pdb", Dec(first_)}), kExitOk) << err_.str();
}

// A block that ends after the name: the price, the yes or no and the date lie past it and the
// row shows nothing there.
TEST_F(ShowTest, ValuesPastTheEndOfTheirBlockShowAsNothing) {
  std::string& bytes = fs_.MutableContents("shop.pdb");
  const auto* record = reinterpret_cast<const uint8_t*>(bytes.data()) + first_;
  EncodeFixed32(reinterpret_cast<uint8_t*>(bytes.data()) + DecodeFixed32(record + 40), 16 + 4 + 21);
  EXPECT_EQ(Run({"shop.pdb", Dec(first_)}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(),
            "    Nr   Navn        Pris     Aktiv Dato\n"
            "<*  1    Øl, lys\n"
            "    22   Brød, grovt   -10.00 Nei   31.12.1999\n");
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

// Where the window says the user is and how it takes them elsewhere: the names of the lists
// down to the shown one, the row among the list's rows.
#include <gtest/gtest.h>

#include "latapi/database_file.h"
#include "ls_reg/settings.h"
#include "tests/support/test_db.h"
#include "tests/viewer/form/form_fixture.h"
#include "viewer/form/recent_files.h"
#include "viewer/form/window_place.h"

namespace lat {
namespace {

using testing::DataList;

class FormPlacesTest : public testing::FormTest {};

constexpr std::string_view kTree =
    "Data\n"
    "  Varer\n"
    "    Verktøy\n"
    "      Hammer\n"
    "      Sag\n"
    "    Mat\n"
    "  Kunder\n";

std::vector<Text> Names(std::initializer_list<const char*> names) {
  std::vector<Text> texts;
  for (const char* name : names) texts.push_back(W(name));
  return texts;
}

TEST_F(FormPlacesTest, BreadcrumbNamesTheListsDownToTheShownOneAndGoesBackUp) {
  auto pos = MakeDatabase("t.pdb", W(kTree));
  Start({"t.pdb"});
  EXPECT_EQ(shell_.crumbs, Names({"Data"}));
  form_->PressViewKey(ViewKey::kRight);  // into Varer
  form_->PressViewKey(ViewKey::kRight);  // into Verktøy
  EXPECT_EQ(CursorPos(), pos[3]);
  EXPECT_EQ(shell_.crumbs, Names({"Data", "Varer", "Verktøy"}));
  EXPECT_EQ(form_->Breadcrumb(), shell_.crumbs);

  struct Case {
    size_t crumb;
    int32_t selected;  // the record selected after the click, as outline index
    std::initializer_list<const char*> crumbs;
  };
  const Case cases[] = {
      {2, 3, {"Data", "Varer", "Verktøy"}},  // the shown list: nothing moves
      {1, 2, {"Data", "Varer"}},             // Varer's list, Verktøy selected
      {0, 1, {"Data"}},                      // Data's list, Varer selected
      {5, 1, {"Data"}},                      // past the names: nothing
  };
  for (const Case& c : cases) {
    form_->GoToCrumb(c.crumb);
    EXPECT_EQ(CursorPos(), pos[c.selected]) << c.crumb;
    EXPECT_EQ(shell_.crumbs, Names(c.crumbs)) << c.crumb;
  }
}

// A followed link puts the linked file's name first; back, the names are the first file's.
TEST_F(FormPlacesTest, BreadcrumbOfALinkedFileStartsWithItsName) {
  auto pos = MakeDatabase("far/t.pdb", "Data\n  L\n");
  auto other = MakeDatabase("far/other.pdb", "Data\n  Varer\n    X\n    Y\n");
  MakeLink("far/t.pdb", pos[1], "other.pdb", other[2]);
  Start({"far/t.pdb"});
  form_->paintbox1MouseDown(kSecondZone, RowY(1));
  ASSERT_EQ(CursorPos(), other[2]);
  EXPECT_EQ(shell_.crumbs, Names({"other.pdb", "Data", "Varer"}));
  form_->GoToCrumb(0);  // the file's top: the list of Data
  EXPECT_EQ(CursorPos(), other[0]);
  EXPECT_EQ(shell_.crumbs, Names({"other.pdb"}));
  form_->GoBack();
  EXPECT_EQ(shell_.crumbs, Names({"Data"}));

  // Forward returns to where back came from, once; a link followed anew forgets the way ahead.
  form_->GoForward();
  EXPECT_EQ(form_->Database().FileName, "far/other.pdb");
  EXPECT_EQ(CursorPos(), other[0]);
  form_->GoForward();
  EXPECT_EQ(shell_.status, W("Ingen lenke å gå fram til"));
  form_->GoBack();
  form_->paintbox1MouseDown(kSecondZone, RowY(1));
  form_->GoForward();
  EXPECT_EQ(shell_.status, W("Ingen lenke å gå fram til"));
  EXPECT_EQ(CursorPos(), other[2]);
}

TEST_F(FormPlacesTest, StatusLineCountsTheRowAmongTheListsRows) {
  MakeDatabase("long.pdb", DataList(1234));
  Start({"long.pdb"});
  EXPECT_TRUE(shell_.status.ends_with(W("   rad 1 av 1 234"))) << shell_.status;
  form_->PressViewKey(ViewKey::kEnd);
  EXPECT_TRUE(shell_.status.ends_with(W("   rad 1 234 av 1 234"))) << shell_.status;
  form_->PressViewKey(ViewKey::kUp);
  EXPECT_TRUE(shell_.status.ends_with(W("   rad 1 233 av 1 234"))) << shell_.status;
}

TEST(GroupedCountTest, PartsThousands) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1 000"}, {123456, "123 456"}, {1000000, "1 000 000"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(GroupedCount(count), text) << count;
}

TEST(ParseGoToTest, RowsPositionsAndWhatIsNeither) {
  struct Case {
    const char* typed;
    bool parsed;
    bool position;
    int64_t number;
  };
  const Case cases[] = {
      {"34", true, false, 34},     {" 1 000 ", true, false, 1000},
      {"@1296", true, true, 1296}, {"0x510", true, true, 0x510},
      {"0XfF", true, true, 255},   {"", false, false, 0},
      {"@", false, true, 0},       {"12a", false, false, 0},
      {"-3", false, false, 0},     {"99999999999", false, false, 0},
  };
  for (const Case& c : cases) {
    GoToTarget target;
    EXPECT_EQ(ParseGoTo(c.typed, &target), c.parsed) << c.typed;
    if (!c.parsed) continue;
    EXPECT_EQ(target.position, c.position) << c.typed;
    EXPECT_EQ(target.number, c.number) << c.typed;
  }
}

TEST_F(FormPlacesTest, GoToShowsTheRowOrTheRecordTypedOrSaysWhyNot) {
  auto pos = MakeDatabase("long.pdb", DataList(100));
  Start({"long.pdb"});
  struct Case {
    Text typed;
    int32_t selected;     // outline index of the record selected after
    const char* message;  // empty: the record's own status
  };
  const Case cases[] = {
      {"50", 50, ""},
      {"@" + Dec(pos[7]), 7, ""},
      {"101", 7, "Listen har rad 1 til 100"},
      {"0", 7, "Listen har rad 1 til 100"},
      {"hei", 7, "Skriv et radnummer, eller en posisjon som @1296 eller 0x510"},
      {"100", 100, ""},
  };
  for (const Case& c : cases) {
    form_->GoTo(c.typed);
    EXPECT_EQ(CursorPos(), pos[c.selected]) << c.typed;
    if (*c.message) {
      EXPECT_EQ(shell_.status, W(c.message)) << c.typed;
    } else if (c.typed.rfind("@", 0) != 0) {
      EXPECT_TRUE(shell_.status.ends_with("rad " + Dec(c.selected) + " av 100")) << shell_.status;
    }
  }
  form_->GoTo("@" + Dec(pos[7] + 1));  // inside a record: none starts there
  EXPECT_EQ(shell_.status, W("Ingen post på posisjon ") + Dec(pos[7] + 1));
  form_->GoTo("@0");  // the root
  EXPECT_EQ(CursorPos(), 0);
  EXPECT_EQ(View().SelectedRow, 0);
}

// The y of a text the paint box shows, -1 when none.
int32_t YOf(const RecordingCanvas& canvas, std::string_view text) {
  for (const TextCall& call : canvas.Texts()) {
    if (call.text == text) return call.y;
  }
  return -1;
}

// Without a database, the window offers Åpne..., the recent files and a box to drop a file in,
// under why there is none: none named, or the open's failure.
TEST_F(FormPlacesTest, StartPageOffersTheDialogTheRecentFilesAndADropUnderWhy) {
  auto pos = MakeDatabase("/d/a.pdb", "Data\n  A\n");
  RememberRecentFile("/d/a.pdb");
  struct Case {
    std::vector<Text> arguments;
    const char* first_line;
  };
  const Case cases[] = {
      {{}, "Ingen database er åpnet"},
      {{"/d/borte"}, "Kan ikke åpne databasen /d/borte.PDB: Filen fins ikke"},
  };
  for (const Case& c : cases) {
    shell_.canvas.Clear();
    Start(c.arguments);
    ASSERT_FALSE(form_->Database().IsOpen());
    const std::vector<TextCall> texts = shell_.canvas.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().text, W(c.first_line));
    EXPECT_GE(YOf(shell_.canvas, W("Slipp en database her")), 0);
    const int32_t open = YOf(shell_.canvas, W("Åpne..."));
    ASSERT_GE(open, 0);
    shell_.chosen_files = {std::nullopt};  // the dialog cancelled: the page stays
    form_->paintbox1MouseDown(30, open + 2);
    EXPECT_TRUE(shell_.chosen_files.empty());
    EXPECT_FALSE(form_->Database().IsOpen());
    form_->paintbox1MouseDown(30, YOf(shell_.canvas, "1  /d/a.pdb") + 2);
    EXPECT_EQ(CursorPos(), pos[1]) << c.first_line;
  }
}

TEST(WindowPlaceTest, AFrameLiesWholeOnTheScreenItOpensOn) {
  const Rect screen{0, 0, 640, 400};  // 1280 x 800 at scale 2
  struct Case {
    Rect frame;
    Rect placed;
  };
  const Case cases[] = {
      {{307, 153, 843, 683}, {104, 0, 640, 400}},      // the design's place, too high for it
      {{10, 20, 310, 220}, {10, 20, 310, 220}},        // on it already
      {{-500, -50, -200, 250}, {0, 0, 300, 300}},      // left of it and above
      {{600, 350, 1547, 850}, {0, 0, 640, 400}},       // grown by the details pane
      {{2000, 100, 2300, 300}, {340, 100, 640, 300}},  // kept from a screen no longer there
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceOnScreen(c.frame, screen), c.placed);
}

TEST_F(FormPlacesTest, PlaceTextSizeAndDetailsAreKeptForTheNextRun) {
  MakeDatabase("t.pdb", "Data\n  A\n");
  EXPECT_EQ(SavedWindowPlace(), std::nullopt);
  RememberWindowPlace({40, 60, 567, 592});
  EXPECT_EQ(SavedWindowPlace(), (Rect{40, 60, 567, 592}));
  for (const char* kept :
       {"40,60,50,50", "1,2,3", "a,b,c,d", "1,2,300,300,5", "1,2,99999999,300"}) {
    SelectSection(kRecentSection);
    IniWriteString("Vindu", kept);
    ResetSection();
    EXPECT_EQ(SavedWindowPlace(), std::nullopt) << kept;
  }

  Start({"t.pdb"});
  form_->ZoomIn();
  form_->SetDetailsShown(true);
  Start({"t.pdb"});
  EXPECT_EQ(form_->TextSize(), 12);
  EXPECT_EQ(shell_.text_size, 12);
  EXPECT_TRUE(SavedDetailsShown());
  form_->SetDetailsShown(false);
  EXPECT_FALSE(SavedDetailsShown());
}

// Another program appends a row: the window says so once, and F5 reads the file again with the
// same record selected, the list one row longer.
TEST_F(FormPlacesTest, AChangedFileIsOfferedAgainAndReadKeepingTheSelection) {
  auto pos = MakeDatabase("t.pdb", DataList(5));
  Start({"t.pdb"});
  form_->PressViewKey(ViewKey::kDown);
  form_->PressViewKey(ViewKey::kDown);
  form_->CheckFileChanged();
  EXPECT_TRUE(shell_.status.ends_with("rad 3 av 5")) << shell_.status;
  {
    DatabaseFile other;
    ASSERT_TRUE(testing::AttachExistingDatabase(other, "t.pdb"));
    other.Datapointer.Load(pos[5]);
    testing::AddBelow(other, "R6");
  }
  const Text offer = W("Filen er endret av et annet program. Trykk F5 for å lese den på nytt.");
  form_->CheckFileChanged();
  EXPECT_EQ(shell_.status, offer);
  form_->PressViewKey(ViewKey::kUp);
  form_->CheckFileChanged();  // offered once
  EXPECT_NE(shell_.status, offer);
  EXPECT_EQ(View().RowCount, 5);

  form_->Reload();
  EXPECT_EQ(CursorPos(), pos[2]);
  EXPECT_EQ(View().RowCount, 6);
  EXPECT_EQ(shell_.status, W("Filen er lest på nytt"));
  form_->PressViewKey(ViewKey::kEnd);
  EXPECT_TRUE(shell_.status.ends_with("rad 6 av 6")) << shell_.status;
  form_->CheckFileChanged();  // as it was read: nothing to offer
  EXPECT_TRUE(shell_.status.ends_with("rad 6 av 6")) << shell_.status;
}

}  // namespace
}  // namespace lat

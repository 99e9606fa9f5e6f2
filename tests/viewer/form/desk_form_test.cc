// What the main window's events do to the view, the scroll bar and the status line.
#include "viewer/form/desk_form.h"

#include <gtest/gtest.h>
#include <filesystem>

#include "latapi/file_system.h"
#include "latapi/record_builder.h"
#include "latapi/value_walk.h"
#include "tests/support/log_capture.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_db.h"
#include "tests/viewer/form/form_fixture.h"
#include "viewer/content_kind.h"

namespace lat {
namespace {

using testing::DataList;
using testing::TempFolder;

class DeskFormTest : public testing::FormTest {};

TEST_F(DeskFormTest, FirstScreenNamesTheFileAndFitsTheBarToTheList) {
  auto pos = MakeDatabase("long.pdb", DataList(50));
  Start({"long.pdb"});
  EXPECT_EQ(shell_.caption, "Korvella Lattisan Viewer(long.pdb)");
  EXPECT_EQ(shell_.application_title, "long.pdb");
  EXPECT_EQ(CursorPos(), pos[1]);
  EXPECT_EQ(View().VisibleRows, 35);
  EXPECT_EQ(shell_.bar, (ScrollBarState{0, 15, 35, true}));
  EXPECT_EQ(shell_.status, W("Posisjon ") + Dec(pos[1]) +
                               W("   Innhold Overskrift (1)   Fil long.pdb   rad 1 av 50"));
  EXPECT_EQ(shell_.busy_depth, 0);
  EXPECT_GT(shell_.invalidated, 0);
}

TEST_F(DeskFormTest, BarAndWheelScrollWithoutMovingTheSelection) {
  struct Case {
    int32_t delta;  // 0: the bar moved to `top` by the user
    int32_t top;
  };
  const Case steps[] = {
      {0, 3},      {-120, 6}, {-60, 6}, {-60, 9},  // parts of a notch add up
      {-1200, 15},                                 // no further than the bar goes
      {1200, 0},
  };
  auto pos = MakeDatabase("long.pdb", DataList(50));
  Start({"long.pdb"});
  for (const Case& c : steps) {
    if (c.delta == 0) form_->ScrollBar1Change(c.top);
    if (c.delta != 0) form_->PaintBox1Wheel(c.delta);
    EXPECT_EQ(View().TopRow, c.top) << c.delta;
    EXPECT_EQ(shell_.bar.position, c.top) << c.delta;
    EXPECT_EQ(View().RowPositions[0], pos[c.top + 1]) << c.delta;
    EXPECT_EQ(View().SelectedRow, 0);
    EXPECT_EQ(CursorPos(), pos[1]);
  }
}

TEST_F(DeskFormTest, AListThatFitsDisablesTheBarAndTheWheel) {
  MakeDatabase("t.pdb", DataList(50) + "  R51\n    S1\n    S2\n");
  Start({"t.pdb"});
  form_->PressViewKey(ViewKey::kEnd);
  form_->PressViewKey(ViewKey::kRight);
  ASSERT_EQ(View().RowCount, 2);
  EXPECT_EQ(shell_.bar, (ScrollBarState{0, 16, 35, false}));  // the maximum stays
  form_->PaintBox1Wheel(-120);
  EXPECT_EQ(View().TopRow, 0);
}

// A file that opens but holds no database is said to be none: once in a message, and in the
// status line while it is shown.
TEST_F(DeskFormTest, AFileThatIsNoDatabaseIsSaidToBeNone) {
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"notat.txt", "Handleliste:\nmelk\nbrød\n"},
      {"bilde.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(300, 'z')},
      {"tom.pdb", ""}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    fs_.SetContents(file.name, file.bytes);
    shell_.messages.clear();
    Start({file.name});
    ASSERT_TRUE(form_->Database().IsOpen());
    EXPECT_EQ(
        shell_.messages,
        std::vector<Text>{W("Korvella Lattisan Viewer: Filen ") + file.name +
                          W(" er ingen Lattisan-database: den begynner ikke med en rotpost")});
    EXPECT_EQ(shell_.status, W("Filen ") + file.name + W(" er ingen Lattisan-database"));
    form_->paintbox1MouseDown(kText, RowY(1));
    form_->FormResize();
    EXPECT_EQ(shell_.messages.size(), 1u);
    EXPECT_EQ(shell_.status, W("Filen ") + file.name + W(" er ingen Lattisan-database"));
  }
}

// Vis > "Vis passord" shows the user table's passwords as stored until turned off, and no form
// starts with it on.
TEST_F(DeskFormTest, PasswordsShowAsStoredOnlyWhileAskedFor) {
  {
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, "brukere.pdb"));
    const std::vector<int32_t> made = testing::BuildTree(db, "Definitions\nData\n");
    const int32_t users = AddDefinition(
        db, "Database Bruker",
        {Field("Brukernavn", kStringType, 9, 6), Field("Passord", kStringType, 9, 9)});
    db.Datapointer.Load(made[1]);
    AddDataRecord(db, kRight, users, Values().String("ola", 9).String("hemmelig", 9));
  }
  const auto shown = [&](std::string_view text) {
    for (const TextCall& call : shell_.canvas.Texts()) {
      if (call.text == text) return true;
    }
    return false;
  };
  for (int start = 0; start < 2; ++start) {
    Start({"brukere.pdb"});
    EXPECT_TRUE(shown("********"));
    shell_.canvas.Clear();
    form_->SetPasswordsShown(true);
    EXPECT_TRUE(shown("hemmelig"));
    EXPECT_FALSE(shown("********"));
    if (start == 0) continue;  // left on: the next start masks again
    shell_.canvas.Clear();
    form_->SetPasswordsShown(false);
    EXPECT_TRUE(shown("********"));
  }
}

TEST_F(DeskFormTest, DatabaseThatCannotBeOpenedIsNamedAndIgnoresClicks) {
  Start({"kunder"});
  EXPECT_FALSE(form_->Database().IsOpen());
  EXPECT_FALSE(fs_.Has("kunder.PDB"));
  shell_.canvas.Clear();
  form_->FormResize();
  const std::vector<TextCall> texts = shell_.canvas.Texts();
  ASSERT_GE(texts.size(), 3u);  // why, first; then what to do, as a start without a file shows
  EXPECT_EQ(texts[0].text, W("Kan ikke åpne databasen kunder.PDB: Filen fins ikke"));
  EXPECT_EQ(texts[1].text, W("Åpne..."));
  EXPECT_FALSE(shell_.bar.enabled);
  EXPECT_EQ(shell_.status, W("Fil kunder.PDB (ikke åpnet)"));
  shell_.canvas.Clear();
  form_->paintbox1MouseDown(kSecondZone, RowY(1));
  form_->PressViewKey(ViewKey::kDown);
  EXPECT_TRUE(shell_.canvas.calls().empty());
}

// Uncovered or restored, the window shows what it painted; only a resize lays out again.
TEST_F(DeskFormTest, ExposeKeepsTheScrollPositionAndAResizeBringsTheSelectionBack) {
  MakeDatabase("long.pdb", DataList(50));
  Start({"long.pdb"});
  form_->ScrollBar1Change(3);
  shell_.canvas.Clear();
  const int invalidated = shell_.invalidated;
  form_->FormPaint();
  EXPECT_EQ(View().TopRow, 3);
  EXPECT_EQ(shell_.bar.position, 3);
  EXPECT_TRUE(shell_.canvas.calls().empty());
  EXPECT_EQ(shell_.invalidated, invalidated + 1);
  form_->FormResize();
  EXPECT_EQ(View().TopRow, 0);
  EXPECT_EQ(shell_.bar.position, 0);
}

TEST_F(DeskFormTest, StatusLineNamesTheContentKind) {
  auto pos = MakeDatabase("t.pdb", "Data\n  A\n  L\n");
  MakeLink("t.pdb", pos[2], "other.pdb", 256);
  Start({"t.pdb"});
  form_->PressViewKey(ViewKey::kDown);
  EXPECT_EQ(shell_.status, W("Posisjon ") + Dec(pos[2]) +
                               W("   Innhold Lenke til database (640)   Fil t.pdb   rad 2 av 2"));
  EXPECT_EQ(ContentKindName(4100), W("Ekstern leverandør (4100)"));
  EXPECT_EQ(ContentKindName(7), W("Ukjent (7)"));
}

// The design platform's names ignore case; here only the suffix the viewer adds is matched so.
TEST_F(DeskFormTest, ANameWithoutAPointFindsItsSuffixInAnyCase) {
  struct Case {
    std::vector<Text> files;
    const char* given;
    const char* opened;
  };
  const Case cases[] = {
      {{"demo.pdb"}, "demo", "demo.pdb"},
      {{"demo.Pdb"}, "demo", "demo.Pdb"},
      {{"demo.pdb", "demo.PDB"}, "demo", "demo.PDB"},  // the upper case first
      {{}, "demo", "demo.PDB"},                        // none: the name the failure shows
      {{"demo.pdb"}, "demo.PDB", "demo.PDB"},          // a name with a point is used unchanged
      {{"data.1/demo.pdb"}, "data.1/demo", "data.1/demo"},
  };
  for (const Case& c : cases) {
    testing::MemoryFileSystem fs;
    fs.Install();
    for (const Text& file : c.files) fs.SetContents(file, "x");
    EXPECT_EQ(DatabaseFileName(c.given), c.opened) << c.given;
  }
  fs_.Install();
  MakeDatabase("kunder.pdb", "Data\n  A\n");
  Start({"kunder"});
  EXPECT_TRUE(form_->Database().IsOpen());
  EXPECT_EQ(shell_.caption, "Korvella Lattisan Viewer(kunder.pdb)");
}

// The demo links to a file beside it by a relative name, wherever the viewer was started.
TEST_F(DeskFormTest, RelativeLinkIsFollowedFromTheFolderOfTheDatabase) {
  auto pos = MakeDatabase("far/away/t.pdb", "Data\n  L\n");
  auto other = MakeDatabase("far/away/other.pdb", "Data\n  X\n  Y\n");
  MakeLink("far/away/t.pdb", pos[1], "other.pdb", other[2]);
  Start({"far/away/t.pdb"});
  form_->paintbox1MouseDown(kSecondZone, RowY(1));
  EXPECT_EQ(form_->Database().FileName, "far/away/other.pdb");
  EXPECT_EQ(CursorPos(), other[2]);
  form_->GoBack();
  EXPECT_EQ(form_->Database().FileName, "far/away/t.pdb");
  EXPECT_EQ(CursorPos(), pos[1]);
}

// The layout follows the font: bigger text, fewer rows.
TEST_F(DeskFormTest, TextSizeStepsChangeTheRowsThatFit) {
  struct Case {
    void (DeskForm::*step)();
    int32_t size;
    int32_t rows;  // 472 / (size + 2) - 1
  };
  const Case steps[] = {
      {&DeskForm::ZoomIn, 12, 32},    {&DeskForm::ZoomIn, 14, 28},  {&DeskForm::ZoomOut, 12, 32},
      {&DeskForm::ZoomReset, 11, 35}, {&DeskForm::ZoomOut, 10, 38},
  };
  MakeDatabase("long.pdb", DataList(50));
  Start({"long.pdb"});
  for (const Case& c : steps) {
    (form_.get()->*c.step)();
    EXPECT_EQ(form_->TextSize(), c.size);
    EXPECT_EQ(shell_.text_size, c.size);
    EXPECT_EQ(View().VisibleRows, c.rows) << c.size;
    EXPECT_EQ(shell_.bar.maximum, 50 - c.rows);
  }
  for (int i = 0; i < 20; ++i) form_->ZoomOut();
  EXPECT_EQ(form_->TextSize(), DeskForm::kTextSizes[0]);
  for (int i = 0; i < 20; ++i) form_->ZoomIn();
  EXPECT_EQ(form_->TextSize(), 32);
}

TEST_F(DeskFormTest, AFileLargerThanPositionsReachIsSaidToBeSoAndShownWithinThem) {
  TempFolder folder;
  const Text big = folder.File("big.pdb");
  const Text small = folder.File("small.pdb");
  SetFileSystemForTesting(nullptr);  // real files, one with a hole up to past 2 GiB
  const std::vector<int32_t> big_pos = MakeDatabase(big, "Data\n  A\n");
  const std::vector<int32_t> small_pos = MakeDatabase(small, "Data\n  L\n");
  MakeLink(small, small_pos[1], big, big_pos[1]);
  constexpr uintmax_t kSize = (uintmax_t{1} << 31) + 256;
  std::filesystem::resize_file(big, kSize);
  const Text told = W("Korvella Lattisan Viewer: Databasen ") + big +
                    W(" er på 2147483904 byte, mer enn formatet tillater (posisjonene er "
                      "32-biters); bare de første 2147483647 byte leses");
  Start({big});
  EXPECT_EQ(shell_.messages, std::vector<Text>{told});
  EXPECT_EQ(CursorPos(), big_pos[1]);
  // Reached through a link, once.
  shell_.messages.clear();
  Start({small});
  EXPECT_TRUE(shell_.messages.empty());
  form_->paintbox1MouseDown(kSecondZone, RowY(1));
  EXPECT_EQ(form_->Database().FileName, big);
  EXPECT_EQ(shell_.messages, std::vector<Text>{told});
  form_->PressViewKey(ViewKey::kDown);
  EXPECT_EQ(shell_.messages.size(), 1u);
  form_.reset();
  EXPECT_EQ(std::filesystem::file_size(big), kSize);
}

TEST_F(DeskFormTest, FindAndBackSayWhenThereIsNothingToShow) {
  auto pos = MakeDatabase("t.pdb", "Data\n  A\n  B\n");
  Start({"t.pdb"});
  form_->Find("Dyp\xe4\xb8\x80");  // no record can hold that character
  EXPECT_EQ(shell_.status, W("Fant ikke «Dyp?»"));
  form_->Find("B");
  EXPECT_EQ(CursorPos(), pos[2]);
  EXPECT_EQ(View().SelectedRow, 1);
  form_->GoBack();
  EXPECT_EQ(shell_.status, W("Ingen lenke å gå tilbake fra"));
  form_->PressViewKey(ViewKey::kUp);  // the next step shows the record again
  EXPECT_EQ(shell_.status,
            W("Posisjon ") + Dec(pos[1]) + W("   Innhold Overskrift (1)   Fil t.pdb   rad 1 av 2"));
}

}  // namespace
}  // namespace lat

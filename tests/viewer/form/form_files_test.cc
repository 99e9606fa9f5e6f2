// Opening other databases from the window, the recent files, and the long tasks over the file:
// export, check and recover, each with a progress that can stop it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/list_table.h"
#include "data/workbook.h"
#include "latapi/database_file.h"
#include "ls_reg/settings.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_db.h"
#include "tests/viewer/form/form_fixture.h"
#include "viewer/cli/export.h"
#include "viewer/form/desk_form.h"
#include "viewer/form/recent_files.h"

namespace lat {
namespace {

using testing::DataList;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class FormFilesTest : public testing::FormTest {
 protected:
  std::string ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  testing::TempFolder out_;
};

TEST_F(FormFilesTest, TheDialogTheRecentListAndADropOpenAsTheCommandLineWould) {
  MakeDatabase("/data/a.pdb", "Data\n  A1\n");
  auto b = MakeDatabase("/data/b.pdb", "Data\n  B1\n  B2\n");
  Start({"/data/a.pdb"});
  shell_.chosen_files = {std::nullopt, Text("/data/b")};
  form_->FileOpen();  // cancelled
  EXPECT_EQ(form_->Database().FileName, "/data/a.pdb");
  form_->FileOpen();
  EXPECT_EQ(form_->Database().FileName, "/data/b.pdb");  // the suffix found as for an argument
  EXPECT_EQ(shell_.caption, "Korvella Lattisan Viewer(/data/b.pdb)");
  EXPECT_EQ(CursorPos(), b[1]);
  EXPECT_EQ(View().RowCount, 2);
  form_->DropFiles({"/data/a.pdb", "/data/b.pdb"});  // the first
  EXPECT_EQ(form_->Database().FileName, "/data/a.pdb");
  EXPECT_THAT(form_->RecentFiles(), ElementsAre("/data/a.pdb", "/data/b.pdb"));
  form_->OpenRecent(1);
  EXPECT_EQ(form_->Database().FileName, "/data/b.pdb");
  EXPECT_THAT(form_->RecentFiles(), ElementsAre("/data/b.pdb", "/data/a.pdb"));

  form_->DropFiles({"/data/gone.pdb"});  // not opened: not remembered
  EXPECT_FALSE(form_->Database().IsOpen());
  std::vector<std::string> texts;
  for (const TextCall& text : shell_.canvas.Texts()) texts.push_back(text.text);
  EXPECT_THAT(texts, ::testing::Contains(HasSubstr("gone.pdb: Filen fins ikke")));
  form_->paintbox1MouseDown(200, RowY(1));  // nothing to click
  EXPECT_THAT(form_->RecentFiles(), ElementsAre("/data/b.pdb", "/data/a.pdb"));
}

// The settings file may come from anywhere: what it lists is only offered when it is a file.
TEST_F(FormFilesTest, TheRecentListIsBoundedAndOffersOnlyFilesThatAreThere) {
  for (int i = 0; i < 10; ++i) MakeDatabase("/d/" + Dec(i) + ".pdb", "Data\n");
  for (int i = 0; i < 10; ++i) RememberRecentFile("/d/" + Dec(i) + ".pdb");
  std::vector<Text> recent = ReadRecentFiles();
  ASSERT_EQ(recent.size(), static_cast<size_t>(kMaxRecentFiles));
  EXPECT_EQ(recent.front(), "/d/9.pdb");
  EXPECT_EQ(recent.back(), "/d/2.pdb");
  fs_.Remove("/d/8.pdb");
  SelectSection(kRecentSection);
  IniWriteString("Fil2", "/d/1.pdb\x1b[2J");  // no name the window wrote
  IniWriteString("Fil3", "/d/9.pdb");         // twice
  ResetSection();
  EXPECT_THAT(ReadRecentFiles(),
              ElementsAre("/d/9.pdb", "/d/6.pdb", "/d/5.pdb", "/d/4.pdb", "/d/3.pdb", "/d/2.pdb"));
  EXPECT_EQ(CurrentSection(), "STANDARD");
}

TEST_F(FormFilesTest, WindowsNamesAreAbsoluteAsWindowsReadsThem) {
  struct Case {
    NameRules rules;
    Text name;
    Text folder;
    Text absolute;
  };
  const Case cases[] = {
      {NameRules::kWindows, "C:\\data\\a.pdb", "Z:\\work", "C:\\data\\a.pdb"},
      {NameRules::kWindows, "z:/data/a.pdb", "C:\\work", "z:/data/a.pdb"},
      {NameRules::kWindows, "\\\\server\\share\\a.pdb", "C:\\", "\\\\server\\share\\a.pdb"},
      {NameRules::kWindows, "/data/a.pdb", "C:\\work", "/data/a.pdb"},
      {NameRules::kWindows, "a.pdb", "Z:\\work", "Z:\\work\\a.pdb"},
      {NameRules::kWindows, "data\\a.pdb", "C:\\", "C:\\data\\a.pdb"},
      {NameRules::kPosix, "C:\\a.pdb", "/home/kari", "/home/kari/C:\\a.pdb"},  // a name like any
      {NameRules::kPosix, "a.pdb", "/", "/a.pdb"},
      {NameRules::kPosix, "/data/a.pdb", "/home", "/data/a.pdb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AbsoluteName(c.name, c.folder, c.rules), c.absolute) << c.name;
  }
}

TEST_F(FormFilesTest, TheFileOpenedAtStartIsRemembered) {
  MakeDatabase("/data/a.pdb", "Data\n  A1\n");
  Start({"/data/a.pdb"});
  EXPECT_THAT(form_->RecentFiles(), ElementsAre("/data/a.pdb"));
  Start({"/data/gone.pdb"});  // not opened: not remembered
  EXPECT_THAT(form_->RecentFiles(), ElementsAre("/data/a.pdb"));
}

// Started without a file (from a desktop menu), the window offers what to open instead of
// saying that the default database is missing.
TEST_F(FormFilesTest, AStartWithoutAFileShowsTheRecentFilesUnlessTheDefaultCanBeOpened) {
  MakeDatabase("/data/a.pdb", "Data\n  A1\n");
  auto b = MakeDatabase("/data/b.pdb", "Data\n  B1\n  B2\n");
  RememberRecentFile("/data/a.pdb");
  RememberRecentFile("/data/b.pdb");
  Start({});
  EXPECT_FALSE(form_->Database().IsOpen());
  EXPECT_TRUE(form_->StartedEmpty());
  EXPECT_EQ(shell_.caption, "Korvella Lattisan Viewer");
  EXPECT_EQ(shell_.status, W("Ingen database er åpnet"));
  int32_t b_line = -1;
  for (const TextCall& text : shell_.canvas.Texts()) {
    EXPECT_THAT(text.text, ::testing::Not(HasSubstr("Kan ikke")));
    if (text.text == "1  /data/b.pdb") b_line = text.y;
  }
  ASSERT_GE(b_line, 0);
  form_->paintbox1MouseDown(kText, b_line - 30);  // above the files: nothing
  EXPECT_FALSE(form_->Database().IsOpen());
  form_->paintbox1MouseDown(kText, b_line + 1);
  EXPECT_EQ(form_->Database().FileName, "/data/b.pdb");
  EXPECT_EQ(CursorPos(), b[1]);
  EXPECT_FALSE(form_->StartedEmpty());

  // The dialog, offered once the window is shown; cancelled, the window stays empty.
  Start({});
  shell_.chosen_files = {std::nullopt};
  form_->OfferDatabase();
  EXPECT_TRUE(form_->StartedEmpty());
  shell_.chosen_files = {Text("/data/a")};
  form_->OfferDatabase();
  EXPECT_EQ(form_->Database().FileName, "/data/a.pdb");
  shell_.chosen_files = {Text("/data/b.pdb")};
  form_->OfferDatabase();  // only a window that is empty asks
  EXPECT_EQ(form_->Database().FileName, "/data/a.pdb");

  // The default database when it is there, or when the settings let the open create it.
  SelectSection("LATTISAN-SERVER");
  IniWriteString("AutoCreateDatabase", "1");
  ResetSection();
  Start({});
  EXPECT_TRUE(form_->Database().IsOpen());
  EXPECT_EQ(form_->Database().FileName, "lattisan.pdb");
  EXPECT_TRUE(fs_.Has("lattisan.pdb"));
  SelectSection("LATTISAN-SERVER");
  IniWriteString("AutoCreateDatabase", "0");
  ResetSection();
  Start({});
  EXPECT_EQ(form_->Database().FileName, "lattisan.pdb");
}

TEST_F(FormFilesTest, ExportWritesWhatLattisanExportWrites) {
  MakeDatabase("/data/a.pdb", DataList(40));
  Start({"/data/a.pdb"});
  form_->PressViewKey(ViewKey::kDown);
  const std::string csv = out_.File("a.csv");
  shell_.chosen_files = {Text(csv)};
  form_->ExportList(ExportFormat::kCsv);
  EXPECT_EQ(shell_.suggested_names.back(), "/data/a.csv");  // beside the database
  std::ostringstream expected, ignored;
  ExportCommand({"/data/a.pdb"}, expected, ignored);
  EXPECT_EQ(ReadBack(csv), expected.str());
  EXPECT_EQ(shell_.status, W("Listen er eksportert til ") + csv);
  EXPECT_EQ(View().SelectedRow, 1);  // the view as it was
  EXPECT_EQ(form_->ScrollBar().position, 0);

  // The workbook, where the build has its writer: a zip of the sheet.
  if (WorkbookSupported()) {
    const std::string xlsx = out_.File("a.xlsx");
    shell_.chosen_files = {Text(xlsx)};
    form_->ExportList(ExportFormat::kXlsx);
    EXPECT_EQ(shell_.suggested_names.back(), "/data/a.xlsx");
    EXPECT_EQ(ReadBack(xlsx).substr(0, 2), "PK");
    EXPECT_EQ(shell_.status, W("Listen er eksportert til ") + xlsx);
  }

  const std::string database = fs_.Contents("/data/a.pdb");
  shell_.chosen_files = {Text("/data/a.pdb")};  // never over the database
  form_->ExportList(ExportFormat::kJson);
  ASSERT_EQ(shell_.messages.size(), 1u);
  EXPECT_EQ(fs_.Contents("/data/a.pdb"), database);
}

TEST_F(FormFilesTest, StoppedTasksLeaveNoHalfTableAndTheViewAsItWas) {
  auto pos = MakeDatabase("/data/a.pdb", DataList(600));
  Start({"/data/a.pdb"});
  form_->PressViewKey(ViewKey::kEnd);
  const ViewState before = View();
  shell_.cancel_after = 1;
  const std::string csv = out_.File("a.csv");
  shell_.chosen_files = {Text(csv)};
  form_->ExportList(ExportFormat::kCsv);
  EXPECT_FALSE(std::filesystem::exists(csv));
  EXPECT_EQ(shell_.status, W("Eksporten ble avbrutt"));
  if (WorkbookSupported()) {
    shell_.cancel_after = 1;
    shell_.chosen_files = {Text(out_.File("a.xlsx"))};
    form_->ExportList(ExportFormat::kXlsx);
    EXPECT_FALSE(std::filesystem::exists(out_.File("a.xlsx")));
    EXPECT_EQ(shell_.status, W("Eksporten ble avbrutt"));
    shell_.progress_labels.pop_back();
  }
  form_->CheckDatabase();
  EXPECT_EQ(shell_.status, W("Sjekken ble avbrutt"));
  form_->Find("R1");
  EXPECT_EQ(shell_.status, W("Søket ble avbrutt"));
  EXPECT_THAT(shell_.progress_labels,
              ElementsAre(W("Eksporterer listen ..."), W("Sjekker databasen ..."),
                          W("Søker etter «R1» ...")));
  EXPECT_EQ(CursorPos(), pos[600]);
  EXPECT_EQ(View().TopRow, before.TopRow);
  EXPECT_EQ(View().SelectedRow, before.SelectedRow);
  EXPECT_TRUE(shell_.messages.empty());
  EXPECT_FALSE(form_->TaskRunning());
}

TEST_F(FormFilesTest, CheckSaysWhatLattisanCheckSays) {
  auto pos = MakeDatabase("/data/a.pdb", "Data\n  A\n  B\n");
  Start({"/data/a.pdb"});
  form_->Find("finnes ikke");
  form_->CheckDatabase();
  ASSERT_EQ(shell_.messages.size(), 1u);
  EXPECT_EQ(shell_.messages[0], "Sjekk databasen: Sjekket 4 poster: ingen problemer funnet.");
  EXPECT_THAT(shell_.status, ::testing::StartsWith("Posisjon "));  // the find's answer is old
  {
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachExistingDatabase(db, "/data/a.pdb"));
    db.Datapointer.Load(pos[2]);
    db.Datapointer.Current.SetDataLink(1 << 30);
    db.Datapointer.Save();
  }
  form_->CheckDatabase();
  ASSERT_EQ(shell_.messages.size(), 2u);
  EXPECT_THAT(shell_.messages[1], HasSubstr("1 problem funnet."));
  EXPECT_THAT(shell_.messages[1], HasSubstr("\n" + Dec(pos[2]) + ": DataLink"));

  // A problem's line goes to its record; the report is copied whole.
  form_->GoToCheckLine(0);
  EXPECT_EQ(CursorPos(), pos[2]);
  form_->GoToCheckLine(1);  // past the lines: nothing
  EXPECT_EQ(CursorPos(), pos[2]);
  form_->CopyCheckReport();
  EXPECT_EQ(shell_.clipboard, ToUtf8(shell_.messages[1].substr(sizeof("Sjekk databasen: ") - 1)));
}

TEST_F(FormFilesTest, RecoverWritesANewDatabaseAndOffersToOpenIt) {
  auto pos = MakeDatabase("/data/a.pdb", DataList(40));
  {
    std::string& bytes = fs_.MutableContents("/data/a.pdb");
    bytes.replace(static_cast<size_t>(pos[20]), kPointerRecordSize, kPointerRecordSize, '\0');
  }
  Start({"/data/a.pdb"});
  const std::string stopped = out_.File("stopped.pdb");
  shell_.chosen_files = {Text(stopped)};
  shell_.cancel_after = 1;
  form_->RecoverDatabase();
  EXPECT_EQ(shell_.status, W("Gjenopprettingen ble avbrutt"));
  EXPECT_TRUE(std::filesystem::is_empty(out_.path()));
  EXPECT_EQ(shell_.suggested_names.back(), "/data/a-gjenopprettet.pdb");  // beside the database

  shell_.cancel_after = -1;
  const std::string path = out_.File("a-ny.pdb");
  shell_.chosen_files = {Text(path)};
  shell_.answers = {true};
  shell_.before_answer = [&] { fs_.SetContents(Text(path), ReadBack(path)); };
  form_->RecoverDatabase();
  ASSERT_EQ(shell_.messages.size(), 1u);
  EXPECT_THAT(shell_.messages[0], HasSubstr(W("Gjenopprettet 40 poster til ") + path));
  EXPECT_EQ(form_->Database().FileName, path);
  EXPECT_EQ(View().RowCount, 39);  // every record but the lost one, in its list again
  form_->CheckDatabase();
  EXPECT_THAT(shell_.messages.back(), HasSubstr("ingen problemer funnet."));

  shell_.chosen_files = {Text("/data/a.pdb")};  // never over the database shown
  form_->RecoverDatabase();
  EXPECT_EQ(shell_.messages.size(), 3u);
  EXPECT_FALSE(form_->TaskRunning());
}

}  // namespace
}  // namespace lat

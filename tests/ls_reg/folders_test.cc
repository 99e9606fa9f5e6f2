#include "ls_reg/folders.h"

#include <cerrno>

#include "common/textfil.h"
#include "ls_reg/ini_file.h"
#include "ls_reg/paths.h"
#include "ls_reg/settings.h"
#include "ls_reg/warnings.h"
#include "tests/ls_reg/fixture_util.h"

namespace lat {
namespace {

using FoldersTest = RuntimeTest;

std::string Base(const fs::path& appdata) {
  return appdata.string() + "/Korvella/";
}

std::string Slashed(std::string short_name) {
  for (char& c : short_name) {
    if (c == '\\') c = '/';
  }
  return short_name;
}

TEST_F(FoldersTest, AppDataComesFromTheFirstVariableSet) {
  struct Case {
    std::optional<std::string> appdata, xdg, home;
    const char* folder;
  } cases[] = {
      {"/a", "/x", "/h", "/a"},
      {"/a//", std::nullopt, "/h", "/a"},
      {"", "/x/", "/h", "/x"},
      {std::nullopt, "", "/h", "/h/.config"},
      {"", "", std::nullopt, "/.config"},
  };
  for (const Case& c : cases) {
    SetEnv("APPDATA", c.appdata);
    SetEnv("XDG_CONFIG_HOME", c.xdg);
    SetEnv("HOME", c.home);
    EXPECT_EQ(AppDataFolder(), c.folder);
    EXPECT_EQ(PerUserBase(), std::string(c.folder) + "/Korvella/");
  }
}

TEST_F(FoldersTest, DefaultFolderIsCreatedRecordedAndWrittenBack) {
  fs::path log = LogHere();
  fs::path ini = SettingsHere();
  SelectSection("LATTISAN-SERVER");
  std::string expected = Base(appdata_) + "export/html/";
  EXPECT_EQ(korvellapath("export\\html"), expected);
  EXPECT_EQ(CurrentSection(), "LATTISAN-SERVER");
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_EQ(LogMessages(log), std::vector<std::string>{
                                  "ls_reg.korvellapath(export\\html): Lager mappen " + expected});
  EXPECT_EQ(IniFile::Parse(Read(ini)).Find("FOLDERS", "export\\html_folder"), expected);

  korvellapath("export\\html");  // exists now: no second line
  EXPECT_EQ(LogMessages(log).size(), 1u);
}

TEST_F(FoldersTest, RecordedFoldersOutsideTheBaseAndBinAreNeverCreated) {
  fs::path ini = SettingsHere();
  std::string outside = (root_ / "elsewhere" / "tmp").string();
  std::string bin = Base(appdata_) + "bin";
  SelectSection("FOLDERS");
  IniWriteString("tmp_folder", outside);
  IniWriteString("bin_folder", bin);
  ResetSection();
  EXPECT_EQ(korvellapath("tmp"), outside + "/");
  EXPECT_EQ(korvellapath("bin"), bin + "/");
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(bin));
  EXPECT_EQ(IniFile::Parse(Read(ini)).Find("FOLDERS", "tmp_folder"), outside + "/");
}

// A folder from the settings is made only where its real path lies inside the per-user base:
// the text of the base within it is not enough.
TEST_F(FoldersTest, FoldersAreMadeOnlyInsideTheBaseByTheirRealPaths) {
  const std::string base = Base(appdata_);
  fs::create_directories(base);
  fs::create_directory_symlink(root_, base + "out");
  struct Case {
    std::string recorded;
    std::string made;  // empty: nothing is made
  } cases[] = {
      {base + "../../../other/made/by/latview/", ""},
      {base + "new/../../other/", ""},
      {base + "out/other/", ""},
      {(root_ / "other").string() + "/" + base, ""},
      {base + "gone/./c/", ""},
      {base + "a/b/", base + "a/b"},
      {base + "a/../d/", base + "d"},  // "a" is there: its real parent is the base
  };
  for (const Case& c : cases) {
    SettingsHere();
    SetFolder("x", c.recorded);
    EXPECT_EQ(korvellapath("x"), c.recorded) << c.recorded;
    EXPECT_FALSE(fs::exists(root_ / "other")) << c.recorded;
    EXPECT_FALSE(fs::exists(base + "new")) << c.recorded;
    EXPECT_FALSE(fs::exists(base + "gone")) << c.recorded;
    EXPECT_TRUE(c.made.empty() || fs::is_directory(c.made)) << c.recorded;
  }
}

TEST_F(FoldersTest, EmptyShortNameIsTheBaseAndWritesNothing) {
  fs::path ini = SettingsHere();
  IniWriteString("FulltNavn", "Kari Nordmann");  // not even a change waiting is written back
  EXPECT_EQ(korvellapath(""), Base(appdata_));
  EXPECT_FALSE(fs::exists(ini));
  EXPECT_FALSE(fs::exists(Base(appdata_)));
}

// A folder record ends in one separator and is cut to 255 characters; whatever section the
// caller had selected is current again afterwards, and nothing is written to disk.
TEST_F(FoldersTest, RecordsAreCutAndTheCallersSectionRestored) {
  const fs::path ini = SettingsHere();
  struct Case {
    const char* short_name;
    std::string path;
    std::string stored;
  } cases[] = {
      {"a", "/x/y", "/x/y/"},
      {"b", "/x/y/", "/x/y/"},
      {"c", "", ""},
      {"d", "/" + std::string(253, 'p'), "/" + std::string(253, 'p') + "/"},
      {"e", "/" + std::string(254, 'p'), "/" + std::string(254, 'p')},
      {"f", "/" + std::string(299, 'p'), "/" + std::string(254, 'p')},
  };
  for (const Case& c : cases) {
    SelectSection("LATTISAN-SERVER");
    SetFolder(c.short_name, c.path);
    EXPECT_EQ(CurrentSection(), "LATTISAN-SERVER") << c.short_name;
    SelectSection("FOLDERS");
    EXPECT_EQ(IniReadString(std::string(c.short_name) + "_folder"), c.stored) << c.short_name;
  }
  ResetSection();
  SetFolder("g", "/z");
  EXPECT_EQ(CurrentSection(), "STANDARD");
  EXPECT_FALSE(fs::exists(ini));
}

TEST_F(FoldersTest, LogFolderFallsBackToThePerUserDefault) {
  SettingsHere();
  SetFolder("log", (root_ / "gone" / "log").string());
  std::string expected = Base(appdata_) + "log/";
  EXPECT_EQ(LogFolder(), expected);
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_FALSE(fs::exists(root_ / "gone"));
  EXPECT_EQ(MakeLogFileName(), expected + "latview.log");
  EXPECT_EQ(LogFileName(), expected + "latview.log");
}

// The log goes only into a folder inside the per-user base by its real path; one recorded
// elsewhere, even under a text that holds the base, is passed over with a warning.
TEST_F(FoldersTest, LogFolderElsewhereIsPassedOverWithAWarning) {
  const std::string base = Base(appdata_);
  const std::string expected = base + "log/";
  fs::create_directories(root_ / "other");
  fs::create_directories(base);
  fs::create_directory_symlink(root_ / "other", base + "linked");
  for (const std::string& recorded :
       {(root_ / "other").string() + "/", base + "../../other/", base + "linked/"}) {
    ForgetUserWarnings();
    SettingsHere();
    SetFolder("log", recorded);
    EXPECT_EQ(MakeLogFileName(), expected + "latview.log") << recorded;
    const std::string warning = "loggmappen " + recorded + " ligger utenfor " + base +
                                W(" og blir ikke brukt; loggen skrives i ") + expected;
    EXPECT_EQ(UserWarnings(), std::vector<Text>{warning}) << recorded;
  }
  ForgetUserWarnings();
  SetFolder("log", base + "data/");  // inside, and there: taken as it is
  fs::create_directories(base + "data");
  EXPECT_EQ(LogFolder(), base + "data/");
  EXPECT_TRUE(UserWarnings().empty());
}

TEST_F(FoldersTest, TreeIsBuiltInTableOrderAndRebuildingFailsPerFolder) {
  fs::path log = LogHere();
  fs::path ini = SettingsHere();
  MakeFolderTree();
  std::vector<std::string> expected;
  for (const char* short_name : kFolderTree) {
    expected.push_back("Oppretter mappen " + Base(appdata_) + Slashed(short_name));
    EXPECT_TRUE(fs::is_directory(Base(appdata_) + Slashed(short_name))) << short_name;
  }
  EXPECT_EQ(LogMessages(log), expected);
  EXPECT_EQ(Log().ErrorCount, 0);

  SaveSettings();
  IniFile written = IniFile::Parse(Read(ini));
  EXPECT_EQ(written.Find("FOLDERS", "bin_folder"), (root_ / "opt" / "bin").string() + "/");
  EXPECT_EQ(written.Find("FOLDERS", "doc_folder"), (root_ / "opt" / "doc").string() + "/");
  for (const char* short_name : kFolderTree) {
    EXPECT_EQ(written.Find("FOLDERS", std::string(short_name) + "_folder"),
              Base(appdata_) + Slashed(short_name) + "/");
  }

  ClearLog();
  MakeFolderTree();
  std::vector<std::string> again = LogMessages(log);
  ASSERT_EQ(again.size(), 25u);  // the cleared line first
  for (size_t i = 0; i < kFolderTree.size(); ++i) {
    EXPECT_EQ(again[i + 1], "FEIL: [mkdirsafe:" + std::to_string(EEXIST) +
                                "] kan ikke opprette mappen " + Base(appdata_) +
                                Slashed(kFolderTree[i]));
  }
  EXPECT_EQ(Log().ErrorCount, 24);
}

TEST(Paths, TextsOfPaths) {
  EXPECT_EQ(ChangeExtension("latview", ".log"), "latview.log");
  EXPECT_EQ(ChangeExtension("lat.view.exe", ".log"), "lat.view.log");
  EXPECT_EQ(FolderPart("/opt/bin/latview"), "/opt/bin/");
  EXPECT_EQ(FolderPart("latview"), "");
  EXPECT_EQ(WithSeparator("/a/"), "/a/");
  EXPECT_EQ(WithSeparator(""), "");
  EXPECT_EQ(ExpandPath("/opt/x/bin/../doc"), "/opt/x/doc");
  EXPECT_EQ(ExpandPath("/opt/./etc/"), "/opt/etc/");
}

}  // namespace
}  // namespace lat

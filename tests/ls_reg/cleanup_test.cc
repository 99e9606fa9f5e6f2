#include "ls_reg/cleanup.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/textfil.h"
#include "ls_reg/folders.h"
#include "ls_reg/platform.h"
#include "ls_reg/settings.h"
#include "ls_reg/sysinfo.h"
#include "tests/ls_reg/fixture_util.h"

namespace lat {
namespace {

using CleanupTest = RuntimeTest;

TEST_F(CleanupTest, EmptiesTheTmpTreeAndNeverFollowsALink) {
  SettingsHere();
  std::string tmp = korvellapath("tmp");
  fs::path log = LogHere();
  Log().VerboseLogging = true;
  fs::path outside = root_ / "outside";
  Write(outside / "keep.txt", "keep");
  Write(tmp + "a.txt", "a");
  Write(tmp + "ro.txt", "r");
  ::chmod((tmp + "ro.txt").c_str(), 0444);
  Write(tmp + "sub/deeper/c.txt", "c");
  fs::create_directory_symlink(outside, tmp + "sub/to_folder");
  fs::create_symlink(outside / "keep.txt", tmp + "to_file");
  fs::create_symlink(root_ / "nothing", tmp + "dangling");
  int depth = 0, levels = 0;
  SetBusyCursorHook([&](bool busy) {
    depth += busy ? 1 : -1;
    levels += busy ? 1 : 0;
  });

  CleanTemporaryFiles(false);

  EXPECT_TRUE(fs::is_directory(tmp));
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_EQ(Read(outside / "keep.txt"), "keep");
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(levels, 3);
  std::vector<std::string> lines = LogMessages(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Sletter midlertidige filer opprettet av Korvella programmer");
  std::set<std::string> rest(lines.begin() + 1, lines.end());
  std::set<std::string> expected = {"Sletter mappen " + tmp,
                                    "Sletter mappen " + tmp + "sub/",
                                    "Sletter mappen " + tmp + "sub/deeper/",
                                    "Sletter " + tmp + "a.txt",
                                    "Sletter " + tmp + "ro.txt",
                                    "Sletter " + tmp + "sub/deeper/c.txt",
                                    "Sletter " + tmp + "sub/to_folder",
                                    "Sletter " + tmp + "to_file",
                                    "Sletter " + tmp + "dangling"};
  EXPECT_EQ(rest, expected);
  EXPECT_EQ(Log().ErrorCount, 0);
}

// What cannot be removed is logged as an error, once for each entry, and the clean-up goes on
// with the rest; a folder that keeps an entry cannot go either.
TEST_F(CleanupTest, WhatCannotBeRemovedIsLoggedAndCounted) {
  SettingsHere();
  const std::string tmp = korvellapath("tmp");
  const fs::path log = LogHere();
  Write(tmp + "a.txt", "a");
  Write(tmp + "sub/b.txt", "b");
  SetRemovalFaultForTesting(EBUSY);
  CleanTemporaryFiles(false);
  std::vector<std::string> lines = LogMessages(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Sletter midlertidige filer opprettet av Korvella programmer");
  EXPECT_EQ(std::multiset<std::string>(lines.begin() + 1, lines.end()),
            (std::multiset<std::string>{"FEIL: kan ikke slette filen " + tmp + "a.txt",
                                        "FEIL: kan ikke slette filen " + tmp + "sub/b.txt",
                                        "FEIL: kan ikke slette mappen " + tmp + "sub/"}));
  EXPECT_EQ(Log().ErrorCount, 3);
  EXPECT_EQ(Read(tmp + "sub/b.txt"), "b");

  // A folder below the root given to DeleteTree is removed by its path.
  fs::remove(log);
  DeleteTree(tmp + "sub/", tmp);
  EXPECT_EQ(LogMessages(log),
            (std::vector<std::string>{"FEIL: kan ikke slette filen " + tmp + "sub/b.txt",
                                      "FEIL: kan ikke slette mappen " + tmp + "sub/"}));
  EXPECT_EQ(Log().ErrorCount, 5);
  SetRemovalFaultForTesting(0);
  DeleteTree(tmp + "sub/", tmp);
  EXPECT_FALSE(fs::exists(tmp + "sub"));
}

// The lines that say which folders are cleaned are written without verbose logging; the
// lines for each folder and file are not.
TEST_F(CleanupTest, InformationLinesWithoutVerboseLogging) {
  SettingsHere();
  const std::string tmp = korvellapath("tmp");
  const fs::path log = LogHere();
  const fs::path temp = root_ / "Temp";
  SetEnv("TEMP", temp.string());
  SetEnv("WINDIR", std::nullopt);
  Write(tmp + "a.txt", "a");
  Write(temp / "b.txt", "b");
  CleanTemporaryFiles(true);
  EXPECT_EQ(LogMessages(log),
            (std::vector<std::string>{"Sletter midlertidige filer opprettet av Korvella programmer",
                                      "Sletter midlertidige filer i Windows"}));
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_TRUE(fs::is_empty(temp));
}

// Relative folders, so that the place the tests run in cannot satisfy a guard by its name: the
// per-user base is "../appdata/Korvella/" from the working directory.
TEST_F(CleanupTest, FoldersFailingTheGuardsAreLeftAlone) {
  const std::string kBase = "../appdata/Korvella/";
  const std::vector<std::string> kFolders = {
      kBase + "scratch", kBase + "tmpstuff", "tmpstuff", "temp12", "win/temp", "abcde", "abcdef"};
  SetEnv("APPDATA", "../appdata");
  struct Case {
    const char* what;
    std::function<void()> run;
    std::set<std::string> emptied;
  } cases[] = {
      {"tmp without the word",
       [&] {
         SetFolder("tmp", kBase + "scratch");
         CleanTemporaryFiles(true);
       },
       {}},
      {"tmp with it, inside the base but not the tmp folder",
       [&] {
         SetFolder("tmp", kBase + "tmpstuff");
         CleanTemporaryFiles(false);
       },
       {}},
      {"tmp with it, elsewhere",
       [] {
         SetFolder("tmp", "tmpstuff");
         CleanTemporaryFiles(false);
       },
       {}},
      {"system flag off",
       [&] {
         SetFolder("tmp", kBase + "scratch");
         SetEnv("TEMP", "temp12");
         CleanTemporaryFiles(false);
       },
       {}},
      {"TEMP and WINDIR",
       [&] {
         SetFolder("tmp", kBase + "scratch");
         SetEnv("TEMP", "temp12");
         SetEnv("WINDIR", "win");
         CleanTemporaryFiles(true);
       },
       {"temp12", "win/temp"}},
      {"TEMP too short",
       [&] {
         SetFolder("tmp", kBase + "scratch");
         SetEnv("TEMP", "te");
         SetEnv("WINDIR", "win");
         CleanTemporaryFiles(true);
       },
       {}},
      {"shorter than 7",
       [this] {
         SetEnv("TEMP", "abcde");
         EmptyFolder("abcde");
       },
       {}},
      {"7 with the separator",
       [this] {
         SetEnv("TEMP", "abcdef");
         EmptyFolder("abcdef");
       },
       {"abcdef"}},
  };
  for (const Case& c : cases) {
    SettingsHere();
    SetEnv("TEMP", std::nullopt);
    SetEnv("WINDIR", std::nullopt);
    for (const std::string& folder : kFolders) Write(work_ / folder / "f", "x");
    c.run();
    for (const std::string& folder : kFolders) {
      EXPECT_EQ(fs::exists(work_ / folder / "f"), !c.emptied.count(folder)) << c.what << folder;
      EXPECT_TRUE(fs::is_directory(work_ / folder)) << c.what << folder;
    }
  }
}

// A settings file that names another folder as "tmp", by a link or by "..", empties nothing:
// the folder is judged by its real path, and the refusal is logged.
TEST_F(CleanupTest, AFolderElsewhereIsNeverEmptied) {
  fs::path victim = root_ / "victim";
  Write(victim / "ro.txt", "keep");
  ::chmod((victim / "ro.txt").c_str(), 0444);
  fs::path base = appdata_ / "Korvella";
  fs::create_directories(base / "TMP");
  fs::create_directory_symlink(victim, base / "tmplink");
  fs::path log = LogHere();
  const std::vector<std::string> kSettings = {
      (base / "tmplink").string(),
      (base / "TMP" / ".." / ".." / ".." / "victim").string(),
  };
  for (const std::string& tmp : kSettings) {
    SettingsHere();
    SetFolder("tmp", tmp);
    CleanTemporaryFiles(false);
    EXPECT_EQ(Read(victim / "ro.txt"), "keep") << tmp;
    EXPECT_EQ(fs::status(victim / "ro.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read)
        << tmp;
    EXPECT_EQ(LogMessages(log).back(),
              "ADVARSEL: " + tmp + W("/ er ikke en midlertidig mappe og blir ikke tømt."));
  }
}

// A settings file that came with a database names one of the user's own folders as "tmp", or
// the run's own files lie in a temporary folder: only the temporary folders themselves are
// emptied, and none that holds the settings, the log, the database or the per-user base.
TEST_F(CleanupTest, OnlyTheTemporaryFoldersThemselvesAndNothingInUse) {
  const fs::path base = appdata_ / "Korvella";
  const fs::path temp = root_ / "Temp";
  const std::string kElsewhere = W(" er ikke en midlertidig mappe og blir ikke tømt.");
  const std::string kInUse = W(" holder filer programmet bruker og blir ikke tømt.");
  struct Case {
    const char* what;
    std::function<std::string()> make;  // the folder refused, as the warning names it
    bool system;
    std::string warning;
  } cases[] = {
      {"tmp/../data",
       [&] {
         SetFolder("tmp", (base / "tmp" / ".." / "data").string());
         return (base / "tmp" / ".." / "data").string() + "/";
       },
       false, kElsewhere},
      {"a relative link to backup",
       [&] {
         fs::create_directory_symlink("../appdata/Korvella/backup", work_ / "tmplink");
         SetFolder("tmp", "tmplink");
         return std::string("tmplink/");
       },
       false, kElsewhere},
      {"the base itself",
       [&] {
         SetFolder("tmp", (base / "tmp" / "..").string());
         return (base / "tmp" / "..").string() + "/";
       },
       false, kElsewhere},
      {"the tmp folder a link elsewhere",
       [&] {
         fs::rename(base / "tmp", root_ / "tmp-elsewhere");
         fs::create_directory_symlink(root_ / "tmp-elsewhere", base / "tmp");
         return (base / "tmp").string() + "/";
       },
       false, kElsewhere},
      {"TEMP as tmp without the system flag",
       [&] {
         SetFolder("tmp", temp.string());
         return temp.string() + "/";
       },
       false, kElsewhere},
      {"tmp holds the log",
       [&] {
         SetLogFileName((base / "tmp" / "latview.log").string());
         return (base / "tmp").string() + "/";
       },
       false, kInUse},
      {"tmp holds the settings",
       [&] {
         IniFileName() = (base / "tmp" / "KORVELLA.INI").string();
         return (base / "tmp").string() + "/";
       },
       false, kInUse},
      {"tmp holds the database",
       [&] {
         Arguments() = {(base / "tmp" / "kunder.pdb").string()};
         return (base / "tmp").string() + "/";
       },
       false, kInUse},
      {"TEMP holds the base",
       [&] {
         fs::create_directory_symlink(appdata_, root_ / "TEMPLINK");
         SetEnv("TEMP", (root_ / "TEMPLINK").string());
         SetFolder("tmp", (base / "data").string());  // no TMP in it: not looked at
         return (root_ / "TEMPLINK").string() + "/";
       },
       true, kInUse},
  };
  for (const Case& c : cases) {
    ResetProcess();
    fs::remove_all(base);
    fs::remove_all(root_ / "tmp-elsewhere");
    fs::remove(work_ / "tmplink");
    fs::remove(root_ / "TEMPLINK");
    fs::remove(root_ / "KORVELLA.INI");  // korvellapath wrote the last case's "tmp" there
    SetEnv("TEMP", temp.string());
    for (const fs::path& folder : {base / "tmp", base / "data", base / "backup", temp}) {
      Write(folder / "f", "x");
    }
    SettingsHere();
    const fs::path log = root_ / "test.log";
    fs::remove(log);
    Log().LogToFile = true;
    const std::string refused = c.make();
    if (LogFileName().empty()) SetLogFileName(log.string());
    CleanTemporaryFiles(c.system);
    for (const fs::path& folder : {base / "tmp", base / "data", base / "backup", temp}) {
      EXPECT_EQ(Read(folder / "f"), "x") << c.what << " " << folder;
    }
    const std::vector<std::string> lines = LogMessages(LogFileName());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ADVARSEL: " + refused + c.warning),
              lines.end())
        << c.what << "\n"
        << testing::PrintToString(lines);
  }
}

// Another user's entries are neither removed nor changed, nor is anything below them entered.
TEST_F(CleanupTest, EntriesOfAnotherUserStayAsTheyAre) {
  SettingsHere();
  std::string tmp = korvellapath("tmp");
  Write(tmp + "ro.txt", "r");
  ::chmod((tmp + "ro.txt").c_str(), 0444);
  Write(tmp + "sub/c.txt", "c");
  ::chmod((tmp + "sub").c_str(), 0555);
  SetRunningUserIdForTesting(::geteuid() + 1);
  const fs::path log = LogHere();
  Log().VerboseLogging = true;
  CleanTemporaryFiles(false);
  Log().VerboseLogging = false;
  const std::vector<std::string> lines = LogMessages(log);
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()),
            (std::set<std::string>{
                "Sletter midlertidige filer opprettet av Korvella programmer",
                "Sletter mappen " + tmp,
                W("Sletter ikke ") + tmp + W("ro.txt (eies av en annen bruker)"),
                W("Sletter ikke ") + tmp + W("sub (eies av en annen bruker)"),
            }));
  EXPECT_EQ(Read(tmp + "ro.txt"), "r");
  EXPECT_EQ(Read(tmp + "sub/c.txt"), "c");
  EXPECT_EQ(fs::status(tmp + "ro.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(fs::status(tmp + "sub").permissions() & fs::perms::owner_write, fs::perms::none);

  SetRunningUserIdForTesting(std::nullopt);
  CleanTemporaryFiles(false);  // the user's own read-only folder is emptied all the same
  EXPECT_TRUE(fs::is_empty(tmp));
}

}  // namespace
}  // namespace lat

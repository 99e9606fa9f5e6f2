#include "ls_reg/cleanup.h"

#include <sys/stat.h>
#include <algorithm>
#include <set>

#include "common/textfil.h"
#include "ls_reg/folders.h"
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

// Relative folders, so that the place the tests run in cannot satisfy a guard by its name.
TEST_F(CleanupTest, FoldersFailingTheGuardsAreLeftAlone) {
  const std::vector<std::string> kFolders = {"scratch", "tmpstuff", "temp12", "win/temp", "spoolx",
                                             "printq",  "ab",       "abcde",  "abcdef"};
  struct Case {
    const char* what;
    std::function<void()> run;
    std::set<std::string> emptied;
  } cases[] = {
      {"tmp without the word",
       [] {
         SetFolder("tmp", "scratch");
         CleanTemporaryFiles(true);
       },
       {}},
      {"tmp with it",
       [] {
         SetFolder("tmp", "tmpstuff");
         CleanTemporaryFiles(false);
       },
       {"tmpstuff"}},
      {"system flag off",
       [this] {
         SetFolder("tmp", "scratch");
         SetEnv("TEMP", "temp12");
         CleanTemporaryFiles(false);
       },
       {}},
      {"TEMP and WINDIR",
       [this] {
         SetFolder("tmp", "scratch");
         SetEnv("TEMP", "temp12");
         SetEnv("WINDIR", "win");
         CleanTemporaryFiles(true);
       },
       {"temp12", "win/temp"}},
      {"TEMP too short",
       [this] {
         SetFolder("tmp", "scratch");
         SetEnv("TEMP", "te");
         SetEnv("WINDIR", "win");
         CleanTemporaryFiles(true);
       },
       {}},
      {"spool with the word",
       [] {
         SetFolder("tmp", "scratch");
         Sources().spool_folder = "spoolx";
         CleanTemporaryFiles(true);
       },
       {"spoolx"}},
      {"spool without it",
       [] {
         SetFolder("tmp", "scratch");
         Sources().spool_folder = "printq";
         CleanTemporaryFiles(true);
       },
       {}},
      {"shorter than 7",
       [] {
         EmptyFolder("ab");
         EmptyFolder("abcde");
       },
       {}},
      {"7 with the separator", [] { EmptyFolder("abcdef"); }, {"abcdef"}},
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

}  // namespace
}  // namespace lat

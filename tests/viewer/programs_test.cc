// The built programs, run as a user runs them: in a working directory of their own, with
// their own per-user folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/version.h"
#include "tests/viewer/viewer_util.h"

namespace lat {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using testing::Outcome;
using testing::Program;
using testing::ReadFile;

class ProgramsTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    for (const char* name : {"lattisan", "make-demo"}) {
      ASSERT_TRUE(fs::exists(Program(name))) << Program(name) << " is not built";
    }
  }
};

TEST_F(ProgramsTest, TheDemoPairIsShownAndItsLinkFollowed) {
  ASSERT_EQ(Run("make-demo", "").status, 0);
  const std::string demo = ReadFile(File("demo.pdb"));
  const std::string linked = ReadFile(File("lenke.pdb"));
  ASSERT_FALSE(demo.empty());
  ASSERT_FALSE(linked.empty());

  const Outcome again = Run("make-demo", "");
  EXPECT_EQ(again.status, 1);
  EXPECT_THAT(again.err, HasSubstr("demo.pdb fins allerede"));
  EXPECT_EQ(ReadFile(File("demo.pdb")), demo);

  const Outcome first = Run("lattisan", "show demo.pdb");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_THAT(first.out, StartsWith("\n<*  ** Ingen data"));
  EXPECT_THAT(first.out, HasSubstr("\n  > Kunder\n  > Varer\n  @ lenke.pdb : "));

  const Outcome followed = Run("lattisan", "show demo.pdb --click 3,4");
  EXPECT_EQ(followed.status, 0) << followed.err;
  EXPECT_EQ(followed.out,
            "    Navn                  Land      Kunde siden\n"
            "<*  Fjordstål AS          Norge     17.05.2004\n"
            "    Göta Verktyg AB       Sverige   01.09.2011\n"
            "    Ærø Have ApS          Danmark   28.02.2018\n");
  EXPECT_EQ(ReadFile(File("demo.pdb")), demo);
  EXPECT_EQ(ReadFile(File("lenke.pdb")), linked);

  // From another working directory the link still leads to the file beside the demo.
  fs::create_directory(File("sub"));
  fs::rename(File("demo.pdb"), File("sub/demo.pdb"));
  fs::rename(File("lenke.pdb"), File("sub/lenke.pdb"));
  const Outcome from_elsewhere = Run("lattisan", "show sub/demo.pdb --click 3,4");
  EXPECT_EQ(from_elsewhere.status, 0) << from_elsewhere.err;
  EXPECT_EQ(from_elsewhere.out, followed.out);
}

TEST_F(ProgramsTest, CommandLineOfLattisan) {
  const Outcome help = Run("lattisan", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("show FIL [POS] [--click X,Y]..."));
  const Outcome version = Run("lattisan", "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("lattisan ") + kVersion + "\n");

  const Outcome none = Run("lattisan", "");
  EXPECT_EQ(none.status, 2);
  EXPECT_THAT(none.err, HasSubstr("kommando mangler"));
  const Outcome unknown = Run("lattisan", "vis demo.pdb");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_THAT(unknown.err, HasSubstr("ukjent kommando: vis"));

  const Outcome missing = Run("lattisan", "show ikke.pdb");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Kan ikke åpne databasen ikke.pdb: Filen fins ikke\n");
  EXPECT_FALSE(fs::exists(File("ikke.pdb")));
}

// lattisan starts and stops like every program of the family, but writes nothing except its
// output and the log the settings ask for: no folder tree, no settings, no clean-up.
TEST_F(ProgramsTest, ShowStartsAndStopsAndWritesOnlyItsLog) {
  const std::string kSettings =
      "[STANDARD]\nLogToFile=1\nVerboseLogging=1\nDeleteTemporaryFiles=1\n"
      "[FOLDERS]\ntmp_folder=" +
      File("tmp").string() + "/\n";
  std::ofstream(File("KORVELLA.INI")) << kSettings;
  fs::create_directories(File("tmp"));
  std::ofstream(File("tmp/keep.txt")) << "x";
  ASSERT_EQ(Run("make-demo", "").status, 0);
  fs::create_directories(File("appdata/Korvella/log"));
  const std::string demo = ReadFile(File("demo.pdb"));
  ASSERT_EQ(Run("lattisan", "show demo.pdb").status, 0);
  const std::string log = ReadFile(File("appdata/Korvella/log/lattisan.log"));
  EXPECT_THAT(log, HasSubstr(" START: "));
  EXPECT_THAT(log, HasSubstr("LATAPI: Database filename is set to demo.pdb"));
  EXPECT_THAT(log, HasSubstr(" AVSLUTTER PROGRAM. 0 feilmeldinger og 0 advarsler"));
  EXPECT_EQ(ReadFile(File("KORVELLA.INI")), kSettings);
  EXPECT_EQ(ReadFile(File("demo.pdb")), demo);
  EXPECT_EQ(ReadFile(File("tmp/keep.txt")), "x");
  std::vector<fs::path> made;
  for (const auto& entry : fs::recursive_directory_iterator(File("appdata"))) {
    made.push_back(entry.path());
  }
  EXPECT_EQ(made.size(), 3u) << ::testing::PrintToString(made);  // the two folders and the log

  fs::remove_all(File("appdata"));
  ASSERT_EQ(Run("lattisan", "info demo.pdb").status, 0);
  EXPECT_FALSE(fs::exists(File("appdata")));  // no log folder: no log
}

// What the start passes over is said on stderr, once: another user's settings file (read, not
// written), one too large to read, a log folder outside the per-user tree.
TEST_F(ProgramsTest, LattisanSaysOnStderrWhatTheSettingsCouldNotDo) {
  ASSERT_EQ(Run("make-demo", "").status, 0);
  const fs::path ini = fs::canonical(folder_.path()) / "KORVELLA.INI";
  fs::create_directories(File("other"));
  struct Case {
    const char* what;
    std::string settings;
    bool another_users;  // owned by nobody: only root can make it so
    std::string said;
  } cases[] = {
      {"too large", std::string(2 << 20, '\n'), false,
       "lattisan: innstillingsfilen " + ini.string() +
           " kan ikke leses (større enn 1048576 byte) og blir ikke lagret.\n"},
      {"log folder elsewhere",
       "[FOLDERS]\nlog_folder=" + fs::canonical(File("other")).string() + "/\n", false,
       "lattisan: loggmappen " + fs::canonical(File("other")).string() + "/ ligger utenfor "},
      {"another user's", "[STANDARD]\nDeleteTemporaryFiles=1\n", true,
       "lattisan: " + ini.string() +
           " eies av en annen bruker og blir bare lest: den lagres ikke, og loggen og "
           "midlertidige filer slettes ikke.\n"},
  };
  for (const Case& c : cases) {
    if (c.another_users && ::geteuid() != 0) continue;
    std::ofstream(ini, std::ios::trunc) << c.settings;
    if (c.another_users) {
      ASSERT_EQ(::chown(ini.c_str(), 65534, 65534), 0);
    }
    const Outcome shown = Run("lattisan", "info demo.pdb");
    EXPECT_EQ(shown.status, 0) << c.what;
    EXPECT_THAT(shown.err, StartsWith(c.said)) << c.what;
    EXPECT_EQ(shown.err.find(c.said, 1), std::string::npos) << c.what << ": said once";
    EXPECT_TRUE(fs::is_empty(File("other"))) << c.what;
    fs::remove(ini);
  }
}

}  // namespace
}  // namespace lat

// lattisan's data commands run as a user runs them, on the demo databases.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/cli/commands.h"

namespace lat {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

using testing::AttachNewDatabase;
using testing::BuildTree;
using testing::Outcome;
using testing::Program;
using testing::ReadFile;

class CliProgramsTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run("make-demo", "").status, 0);
    demo_ = ReadFile(folder_.path() / "demo.pdb");
  }

  // lattisan with its standard output a terminal (passed through as the bytes written) and its
  // messages in err.txt.
  Outcome RunOnTerminal(const std::vector<std::string>& args) {
    int terminal = -1;
    int side = -1;
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&terminal, &side, nullptr, &raw, nullptr) != 0) return {};
    const pid_t child = Start("lattisan", args, side);
    ::close(side);
    Outcome outcome;
    char buffer[4096];
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
      outcome.out.append(buffer, n);
    ::close(terminal);
    int raw_status = 0;
    waitpid(child, &raw_status, 0);
    outcome.status = WIFEXITED(raw_status) ? WEXITSTATUS(raw_status) : -1;
    outcome.err = ReadFile(File("err.txt"));
    return outcome;
  }

  std::string demo_;
};

// A name that sets the terminal's title, and one that clears the screen.
constexpr char kTitle[] = "x\x1b]0;owned\x07y";
constexpr char kClear[] = "a\x1b[2Jb";

TEST_F(CliProgramsTest, TextFromADatabaseOrAFileNameReachesATerminalAsTextOnly) {
  {
    DatabaseFile db;
    ASSERT_TRUE(AttachNewDatabase(db, File("names.pdb").string()));
    BuildTree(db, std::string("Data\n  ") + kTitle + "\n  " + kClear + "\n");
  }
  const Outcome terminal = RunOnTerminal({"export", "names.pdb"});
  EXPECT_EQ(terminal.status, 0) << terminal.err;
  EXPECT_EQ(terminal.out, "caption\r\nx?]0;owned?y\r\na?[2Jb\r\n");
  // To a file or a pipe the data keeps its bytes.
  const Outcome piped = Run("lattisan", "export names.pdb");
  EXPECT_EQ(piped.out, std::string("caption\r\n") + kTitle + "\r\n" + kClear + "\r\n");
  // Messages, wherever stderr goes.
  const Outcome missing = Run("lattisan", "info \"$(printf 'a\\033[2Jb.pdb')\"");
  EXPECT_EQ(missing.err, "Kan ikke åpne databasen a?[2Jb.pdb: Filen fins ikke\n");
  const Outcome unknown = Run("lattisan", "\"$(printf '\\033]0;owned\\007')\"");
  EXPECT_EQ(unknown.err, "lattisan: ukjent kommando: ?]0;owned?\nSe lattisan --help.\n");
}

TEST_F(CliProgramsTest, TheDemoIsWholeAndItsDataComesOut) {
  const Outcome check = Run("lattisan", "check demo.pdb");
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_THAT(check.out, StartsWith("Sjekket "));
  EXPECT_THAT(check.out, HasSubstr(" poster: ingen problemer funnet.\n"));
  EXPECT_EQ(check.err, "");  // no progress line: stderr is no terminal

  const Outcome tree = Run("lattisan", "tree demo.pdb --depth 0");
  EXPECT_EQ(tree.status, 0);
  EXPECT_THAT(tree.out, HasSubstr(" 1 System\n"));
  EXPECT_THAT(tree.out, HasSubstr(" 1 Data\n"));

  const Outcome info = Run("lattisan", "info demo.pdb");
  EXPECT_EQ(info.status, 0);
  EXPECT_THAT(info.out, StartsWith("Versjon:\n  Korvella Lattisan 1.7.1 10.01.2011\n"));

  ASSERT_EQ(Run("lattisan", "export demo.pdb --format json --output data.json").status, 0);
  const nlohmann::json rows = nlohmann::json::parse(ReadFile(folder_.path() / "data.json"));
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(rows[0].contains("pos"));
  EXPECT_EQ(ReadFile(folder_.path() / "demo.pdb"), demo_);
}

TEST_F(CliProgramsTest, WhatIsNoRegularFileIsNamedForWhatItIs) {
  std::filesystem::create_directory(File("folder.pdb"));
  ASSERT_EQ(::mkfifo(File("fifo.pdb").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", File("device.pdb"));
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"folder.pdb", "Er en mappe, ikke en vanlig fil"},
      {"fifo.pdb", "Er en FIFO, ikke en vanlig fil"},  // and no wait for a writer
      {"device.pdb", "Er en enhet, ikke en vanlig fil"},
  };
  for (const auto& c : cases) {
    for (const char* command : {"info", "check", "tree", "export", "show", "convert"}) {
      const std::string output = std::string(command) == "convert" ? " out.sqlite" : "";
      const Outcome outcome = Run("lattisan", std::string(command) + " " + c.name + output);
      EXPECT_EQ(outcome.status, 1) << command;
      EXPECT_EQ(outcome.err,
                std::string("Kan ikke åpne databasen ") + c.name + ": " + c.reason + "\n")
          << command;
    }
  }
}

TEST_F(CliProgramsTest, AFileLargerThanPositionsReachIsSaidToBeSoAndReadWithinThem) {
  // The demo with a hole up to past 2 GiB: no disk space taken.
  constexpr uintmax_t kSize = (uintmax_t{1} << 31) + 256;
  std::filesystem::copy_file(File("demo.pdb"), File("big.pdb"));
  std::filesystem::resize_file(File("big.pdb"), kSize);
  const std::string notice =
      "lattisan: Databasen big.pdb er på 2147483904 byte, mer enn formatet tillater "
      "(posisjonene er 32-biters); bare de første 2147483647 byte leses\n";
  for (const char* command : {"tree", "export", "show"}) {
    const Outcome big = Run("lattisan", std::string(command) + " big.pdb");
    const Outcome demo = Run("lattisan", std::string(command) + " demo.pdb");
    EXPECT_EQ(big.status, 0) << command;
    EXPECT_EQ(big.err, notice) << command;
    EXPECT_EQ(big.out, demo.out) << command;
  }
  const Outcome info = Run("lattisan", "info big.pdb");
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.err, notice);
  EXPECT_THAT(info.out, HasSubstr("\nStørrelse: 2147483904 byte (mer enn formatet tillater; bare "
                                  "de første 2147483647 byte leses)\n"));
  const Outcome check = Run("lattisan", "check big.pdb");
  EXPECT_EQ(check.status, 1);
  EXPECT_THAT(check.out, StartsWith("0: filen er på 2147483904 byte, mer enn formatet tillater "
                                    "(posisjonene er 32-biters); bare de første 2147483647 byte "
                                    "er sjekket\n"));
  EXPECT_THAT(check.out, HasSubstr(": 1 problem funnet.\n"));
  // Reached through a link.
  {
    DatabaseFile db;
    ASSERT_TRUE(AttachNewDatabase(db, File("small.pdb").string()));
    const std::vector<int32_t> pos = BuildTree(db, "Data\n  L\n");
    testing::MakeLink(db, pos[1], "big.pdb", 0);
  }
  const Outcome linked = Run("lattisan", "show small.pdb --key Enter");
  EXPECT_EQ(linked.status, 0);
  EXPECT_THAT(linked.err, HasSubstr(" er på 2147483904 byte, mer enn formatet tillater"));
  EXPECT_EQ(std::filesystem::file_size(File("big.pdb")), kSize);
}

TEST_F(CliProgramsTest, HelpForEachCommand) {
  const Outcome all = Run("lattisan", "--help");
  EXPECT_EQ(all.status, 0);
  for (const Subcommand& command : Subcommands()) {
    const std::string_view usage = command.spec->usage.substr(kProgramPrefix.size());
    EXPECT_THAT(all.out, HasSubstr("\n  " + std::string(usage) + "\n"));
  }
  const Outcome show = Run("lattisan", "show --help");
  EXPECT_EQ(show.status, 0);
  EXPECT_THAT(show.out, StartsWith("Bruk: lattisan show FIL [POS]"));
  EXPECT_THAT(show.out, HasSubstr("--click"));
  EXPECT_THAT(show.out, ::testing::Not(HasSubstr("tree FIL")));

  const Outcome check = Run("lattisan", "check --help");
  EXPECT_EQ(check.status, 0);
  EXPECT_THAT(check.out, StartsWith("Bruk: lattisan check FIL\n\n"));
}

}  // namespace
}  // namespace lat

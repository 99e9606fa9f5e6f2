// What lattisan's commands do when their output cannot be written whole: standard output
// that is full, a file-size limit, a signal in the middle of an export to a file.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "latapi/file_system.h"
#include "latapi/open.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"

namespace lat {
namespace {

using ::testing::IsEmpty;
using testing::Program;
using testing::ReadFile;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// In the child: files grow to 64 KiB at most, and a write past that fails (no signal ends it).
void LimitFileSize() {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{64 << 10, 64 << 10};
  setrlimit(RLIMIT_FSIZE, &limit);
}

// Records enough for an export of some megabytes, which takes a while to write.
constexpr int kRecords = 60000;

class OutputTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    SetFileSystemForTesting(nullptr);
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, File("big.pdb").string()));
    testing::BuildTree(db, "Definitions\nData\n");
    const int32_t kind = testing::AddDefinition(db, "Vare",
                                                {testing::Field("Nr", testing::kInteger, 4, 5),
                                                 testing::Field("Navn", testing::kString, 31, 12)});
    for (int i = 0; i < kRecords; ++i) {
      testing::AddData(db, kDown, kind,
                       testing::Values().Integer(i).String("en vare med et langt navn", 31));
    }
    Close(db);
  }

  // lattisan with args, its standard output into out (opened for writing); in_child runs in the
  // child before the program starts. Returns the child.
  pid_t Start(const std::vector<std::string>& args, const std::string& out,
              const std::function<void()>& in_child = {}) {
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t child = ProgramTest::Start("lattisan", args, out_fd, in_child);
    ::close(out_fd);
    return child;
  }

  // The raw status of waitpid.
  static int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  std::string Err() const { return ReadFile(File("err.txt")); }

  // The names in the folder that the export may have left, beside those the test made.
  std::vector<std::string> Left() const {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".lattisan-", 0) == 0) left.push_back(name);
    }
    return left;
  }
};

// Every command, and the help, ends with exit 1 and the reason when standard output is full or
// cut short.
TEST_F(OutputTest, EveryCommandFailsWhenStandardOutputIsFull) {
  const struct {
    std::vector<std::string> args;
    const char* name;
  } cases[] = {
      {{"tree", "big.pdb"}, "lattisan tree"},     {{"show", "big.pdb"}, "lattisan show"},
      {{"info", "big.pdb"}, "lattisan info"},     {{"check", "big.pdb"}, "lattisan check"},
      {{"export", "big.pdb"}, "lattisan export"}, {{"--help"}, "lattisan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int status = Wait(Start(c.args, "/dev/full"));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(Err(),
              std::string(c.name) + ": kan ikke skrive til standard ut: No space left on device\n");
  }
  // A file that may grow no further: cut short, and said so.
  const int status = Wait(Start({"tree", "big.pdb"}, File("tree.txt").string(), LimitFileSize));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(Err(), "lattisan tree: kan ikke skrive til standard ut: File too large\n");
}

// A closed pipe ends a command as it ends any program, without a word.
TEST_F(OutputTest, AClosedPipeEndsTheCommandQuietly) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const int read_end = pipe_fds[0];
  const pid_t child = Start({"tree", "big.pdb"}, "/dev/null", [&] {
    dup2(pipe_fds[1], 1);
    close(read_end);
    signal(SIGPIPE, SIG_DFL);
  });
  close(pipe_fds[1]);
  close(read_end);
  const int status = Wait(child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
  EXPECT_EQ(Err(), "");
}

// An export to a file that fails half way (a file-size limit) or is ended by a signal keeps the
// earlier file byte for byte and leaves no temporary file; one that succeeds replaces it.
TEST_F(OutputTest, AnExportFileIsReplacedOnlyWhenItIsWhole) {
  const std::string earlier = "Nr,Navn\r\n1,tidligere\r\n";
  const std::string out = File("ut.csv").string();
  const std::vector<std::string> args = {"export", "big.pdb", "--output", "ut.csv"};
  std::filesystem::create_directory(File("appdata"));

  WriteFile(out, earlier);
  const int limited = Wait(Start(args, "/dev/null", LimitFileSize));
  ASSERT_TRUE(WIFEXITED(limited)) << limited;
  EXPECT_EQ(WEXITSTATUS(limited), 1);
  EXPECT_EQ(Err(), "lattisan export: kan ikke skrive til ut.csv: File too large\n");
  EXPECT_EQ(ReadFile(out), earlier);
  EXPECT_THAT(Left(), IsEmpty());

  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // Until the signal came while the temporary file stood: the export was under way.
    bool interrupted = false;
    for (int attempt = 0; attempt < 20 && !interrupted; ++attempt) {
      WriteFile(out, earlier);
      const pid_t child = Start(args, "/dev/null");
      int status = 0;
      bool caught = false;
      for (bool ended = false; !caught && !ended;) {
        ended = waitpid(child, &status, WNOHANG) == child;
        caught = !ended && !Left().empty();
        if (!caught) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      if (caught) {
        kill(child, signal);
        status = Wait(child);
      }
      if (caught && WIFSIGNALED(status)) {
        interrupted = true;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(ReadFile(out), earlier);
      }
      EXPECT_THAT(Left(), IsEmpty());
    }
    EXPECT_TRUE(interrupted);
  }

  const int whole = Wait(Start(args, "/dev/null"));
  ASSERT_TRUE(WIFEXITED(whole) && WEXITSTATUS(whole) == 0) << Err();
  const std::string written = ReadFile(out);
  EXPECT_NE(written.find("\r\n59999,en vare med et langt navn,\r\n"), std::string::npos)
      << written.size();
  EXPECT_THAT(Left(), IsEmpty());
}

}  // namespace
}  // namespace lat

#include "data/new_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/log_capture.h"

namespace lat {
namespace {

// A run ended by a signal while its file is being written leaves neither the file nor its
// temporary one, and still ends by that signal; an ignored signal stays ignored.
TEST(NewFileTest, ASignalThatEndsTheRunTakesTheTemporaryFileAlong) {
  testing::TempFolder folder;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      NewFile file(folder.File("ut.sqlite"), false);
      if (!file.Create()) _exit(3);
      raise(signal);
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGHUP, SIG_IGN);
    NewFile file(folder.File("ut.sqlite"), false);
    if (!file.Create()) _exit(3);
    raise(SIGHUP);
    _exit(file.Publish() ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "ut.sqlite"));
}

// A file the user may not write is not replaced either, though its folder would allow it.
TEST(NewFileTest, AFileTheUserMayNotWriteIsKept) {
  testing::TempFolder folder;
  const std::string path = folder.File("kept.csv");
  std::ofstream(path) << "kept\n";
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);  // for the user root becomes below
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(3);  // root may write anything
    NewFile file(path, true);
    if (!file.Create()) _exit(4);
    _exit(!file.Publish() && file.error() == "Permission denied" ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace lat

// Chunks formatted on workers and written in order, and what a worker's failure does.
#include "data/ordered_work.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace lat {
namespace {

// Chunks 0 to 19, each formatted to ten times itself, into *written; chunk `failing` throws
// instead (-1: none).
void RunChunks(int threads, int failing, std::vector<int>* written) {
  auto format = [failing](int& chunk) {
    if (chunk == failing) throw std::bad_alloc();
    chunk *= 10;
  };
  OrderedWork<int> work(threads, format, [&](int& chunk) { written->push_back(chunk); });
  for (int i = 0; i < 20; ++i) {
    work.Next() = i;
    work.Submit();
  }
  work.Finish();
}

TEST(OrderedWorkTest, AFailureOnAWorkerReachesTheCallerAfterTheChunksBeforeIt) {
  std::vector<int> all;
  for (int i = 0; i < 20; ++i) all.push_back(10 * i);
  for (int threads : {0, 1, 4}) {
    SCOPED_TRACE(threads);
    std::vector<int> written;
    RunChunks(threads, -1, &written);
    EXPECT_EQ(written, all);
    written.clear();
    EXPECT_THROW(RunChunks(threads, 5, &written), std::bad_alloc);
    EXPECT_EQ(written, std::vector<int>(all.begin(), all.begin() + 5));
  }
}

// The system gives fewer threads than asked for, or none: the same chunks in the same order, on
// the threads it gave or on the caller's, and a failure still reaches the caller.
TEST(OrderedWorkTest, ThreadsTheSystemRefusesLeaveTheWorkToTheOthers) {
  std::vector<int> all;
  for (int i = 0; i < 20; ++i) all.push_back(10 * i);
  for (int allowed : {0, 1, 3}) {
    SCOPED_TRACE(allowed);
    LimitWorkThreads(allowed);
    std::vector<int> written;
    RunChunks(4, -1, &written);
    EXPECT_EQ(written, all);
    LimitWorkThreads(allowed);
    written.clear();
    EXPECT_THROW(RunChunks(4, 5, &written), std::bad_alloc);
    EXPECT_EQ(written, std::vector<int>(all.begin(), all.begin() + 5));
  }
  LimitWorkThreads(-1);
}

#ifndef _WIN32
// The same under the system's own limit on a user's processes, which root is not held to: a
// child that is another user when run as root.
TEST(OrderedWorkTest, AProcessLimitLeavesTheWorkToTheCallersThread) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(30);  // a wait without end fails the test rather than holding it
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    const rlimit one{1, 1};
    if (setrlimit(RLIMIT_NPROC, &one) != 0) _exit(3);
    std::vector<int> written;
    RunChunks(4, -1, &written);
    _exit(written.size() == 20 && written[19] == 190 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

// The walk keeps a CPU of its own; a helper on a CPU the walk needs only takes its turns.
TEST(OrderedWorkTest, HelpersAreTheCpusLeftAfterTheWalk) {
  const struct {
    int cpus;
    int helpers;
  } kCases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {9, 8}, {15, 8}, {256, 8}};
  for (const auto& c : kCases) EXPECT_EQ(HelperThreads(c.cpus), c.helpers) << c.cpus;
}

TEST(OrderedWorkTest, ThreadsSetCountTheWalksOwn) {
  const struct {
    int set;
    int helpers;
  } kCases[] = {{1, 0}, {2, 1}, {8, 7}, {0, HelperThreads(UsableCpus())}};
  for (const auto& c : kCases) {
    SetFormatThreads(c.set);
    EXPECT_EQ(FormatThreads(), c.helpers) << c.set;
  }
  SetFormatThreads(0);
  EXPECT_GE(UsableCpus(), 1);
}

}  // namespace
}  // namespace lat

// The memory `lattisan show` takes on a long list, and how a command ends when memory runs out.
// This program counts the bytes every allocation holds, and can make allocations fail.
#include <gtest/gtest.h>
#include <malloc.h>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/cli/command_line.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/show.h"

namespace {

int64_t live_bytes = 0;
int64_t peak_bytes = 0;
int64_t fail_above = -1;  // while >= 0, an allocation that would hold more in all fails

void* Allocate(std::size_t size) {
  if (fail_above >= 0 && live_bytes + static_cast<int64_t>(size) > fail_above) {
    throw std::bad_alloc();
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  live_bytes += static_cast<int64_t>(malloc_usable_size(p));
  if (live_bytes > peak_bytes) peak_bytes = live_bytes;
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  live_bytes -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}

namespace lat {
namespace {

// Output that is thrown away: what is measured is the command, not a copy of what it printed.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class ShowMemoryTest : public testing::CommandTest<ShowCommand> {
 protected:
  static constexpr int kRows = 20000;

  void SetUp() override {
    CommandTest::SetUp();
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, "long.pdb"));
    std::string outline = "Data\n";
    for (int i = 1; i <= kRows; ++i) {
      outline += "  Post nummer " + std::to_string(i) + " av en lang liste\n";
    }
    testing::BuildTree(db, outline);
  }

  void TearDown() override {
    fail_above = -1;
    CommandTest::TearDown();
  }
};

TEST_F(ShowMemoryTest, ALongListIsPrintedWithoutAGridOfItsSize) {
  Discard discard;
  std::ostream out(&discard);
  std::ostringstream err;
  const int64_t before = live_bytes;
  peak_bytes = live_bytes;
  EXPECT_EQ(ShowCommand({"long.pdb"}, out, err), kExitOk) << err.str();
  // The positions of the rows (4 bytes each) and a few lines; a grid of the list took a string
  // of some 40 bytes for each row.
  EXPECT_LT(peak_bytes - before, int64_t{kRows} * 8) << peak_bytes - before;
}

TEST_F(ShowMemoryTest, RunningOutOfMemoryEndsTheCommandWithAMessage) {
  Discard discard;
  std::ostream out(&discard);
  std::ostringstream err;
  err.str(std::string(256, ' '));  // room for the message, taken before memory runs out
  err.seekp(0);
  fail_above = live_bytes + 16 * 1024;
  const int status = RunGuarded(
      "show", [&] { return ShowCommand({"long.pdb"}, out, err); }, err);
  fail_above = -1;
  EXPECT_EQ(status, kExitDamaged);
  EXPECT_EQ(err.str().substr(0, err.str().find('\n') + 1),
            "lattisan show: ikke nok internminne; kommandoen ble avbrutt\n");
}

}  // namespace
}  // namespace lat

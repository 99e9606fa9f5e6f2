#include "data/progress.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace lat {
namespace {

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Progress() = {&sink_, true, [this] { return now_; }};
  }
  void TearDown() override { Progress() = {}; }

  static void Tick(ProgressLine& line, int n) {
    for (int i = 0; i < n; ++i) line.Tick();
  }

  std::ostringstream sink_;
  std::ostringstream out_;
  double now_ = 100;
};

TEST_F(ProgressTest, ShowsAfterHalfASecondAndIsErasedAtTheEnd) {
  {
    ProgressLine line("lattisan check", out_);
    Tick(line, 128);
    now_ += 0.4;
    Tick(line, 64);
    EXPECT_EQ(sink_.str(), "");  // a short run shows nothing
    now_ += 0.2;
    Tick(line, 64);
    // A first pass cannot know how many records it will reach: its count alone.
    EXPECT_EQ(sink_.str(), "\rlattisan check: 256 poster");
    now_ += 0.05;
    Tick(line, 64);  // too soon to draw again
    now_ += 0.1;
    line.NextPass("x", 320);
    Tick(line, 64);
    EXPECT_EQ(sink_.str(),
              "\rlattisan check: 256 poster"
              "\rx: 64 av 320 poster       ");  // blanks over the longer text
    sink_.str("");
    line.BeforeOutput();
    EXPECT_EQ(sink_.str(), "\r" + std::string(19, ' ') + "\r");
    sink_.str("");
    line.BeforeOutput();  // nothing left to erase
    EXPECT_EQ(sink_.str(), "");
    now_ += 1;
    Tick(line, 256);
    sink_.str("");
  }
  // The last count drawn is the end of the pass, however soon after the one before.
  EXPECT_EQ(sink_.str(), "\rx: 320 av 320 poster\r" + std::string(20, ' ') + "\r");
}

TEST_F(ProgressTest, ASecondPassCountsAgainstTheFirst) {
  {
    ProgressLine line("lattisan export (1/2)", out_);
    Tick(line, 1000);
    now_ += 1;
    Tick(line, 37);  // 1037 records, not a multiple of the drawing step
    EXPECT_EQ(line.count(), 1037);
    line.NextPass("lattisan export (2/2)", line.count());
    now_ += 1;
    Tick(line, 64);
    EXPECT_NE(sink_.str().find("\rlattisan export (2/2): 64 av 1037 poster"), std::string::npos);
    Tick(line, 1037 - 64);
    sink_.str("");
  }
  EXPECT_TRUE(sink_.str().starts_with("\rlattisan export (2/2): 1037 av 1037 poster\r"))
      << sink_.str();
}

TEST_F(ProgressTest, NothingWithoutATerminal) {
  Progress() = {};
  Progress().clock = [] {
    ADD_FAILURE() << "no clock is needed";
    return 0.0;
  };
  ProgressLine line("lattisan tree", out_);
  Tick(line, 1000);
  line.BeforeOutput();
  EXPECT_EQ(sink_.str(), "");
}

TEST_F(ProgressTest, OutputToAFileLeavesTheLineStanding) {
  Progress().shared_with_output = false;
  ProgressLine line("lattisan tree", out_);
  now_ += 1;
  Tick(line, 64);
  sink_.str("");
  line.BeforeOutput();
  EXPECT_EQ(sink_.str(), "");
}

}  // namespace
}  // namespace lat

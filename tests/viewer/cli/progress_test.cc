#include "viewer/cli/progress.h"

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
    ProgressLine line("lattisan check", 1000, out_);
    Tick(line, 128);
    now_ += 0.4;
    Tick(line, 64);
    EXPECT_EQ(sink_.str(), "");  // a short run shows nothing
    now_ += 0.2;
    Tick(line, 64);
    EXPECT_EQ(sink_.str(), "\rlattisan check: 256 av 1000 poster");
    now_ += 0.05;
    Tick(line, 64);  // too soon to draw again
    now_ += 0.1;
    line.NextPass("x");
    Tick(line, 64);
    EXPECT_EQ(sink_.str(),
              "\rlattisan check: 256 av 1000 poster"
              "\rx: 64 av 1000 poster              ");  // blanks over the longer text
    sink_.str("");
    line.BeforeOutput();
    EXPECT_EQ(sink_.str(), "\r" + std::string(20, ' ') + "\r");
    sink_.str("");
    line.BeforeOutput();  // nothing left to erase
    EXPECT_EQ(sink_.str(), "");
    now_ += 1;
    Tick(line, 64);
  }
  EXPECT_EQ(sink_.str(), "\rx: 128 av 1000 poster\r" + std::string(21, ' ') + "\r");
}

TEST_F(ProgressTest, NothingWithoutATerminal) {
  Progress() = {};
  Progress().clock = [] {
    ADD_FAILURE() << "no clock is needed";
    return 0.0;
  };
  ProgressLine line("lattisan tree", 10, out_);
  Tick(line, 1000);
  line.BeforeOutput();
  EXPECT_EQ(sink_.str(), "");
}

TEST_F(ProgressTest, OutputToAFileLeavesTheLineStanding) {
  Progress().shared_with_output = false;
  ProgressLine line("lattisan tree", 10, out_);
  now_ += 1;
  Tick(line, 64);
  sink_.str("");
  line.BeforeOutput();
  EXPECT_EQ(sink_.str(), "");
}

}  // namespace
}  // namespace lat

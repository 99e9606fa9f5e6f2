#include "common/textfil.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "common/felles.h"

namespace lat {
namespace {

namespace fs = std::filesystem;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogForTesting();
    SetClockForTesting([] { return EncodeDateTime({2026, 12, 24, 13, 4, 5}); });
    SetMessageHook([this](std::string_view caption, std::string_view text) {
      messages_.push_back(Text(caption) + "|" + Text(text));
    });
    dir_ = fs::temp_directory_path() / ("lat_log_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "latview.log").string();
  }
  void TearDown() override {
    SetClockForTesting({});
    SetMessageHook({});
    ResetLogForTesting();
    fs::remove_all(dir_);
  }
  std::string Contents() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path dir_;
  std::string path_;
  std::vector<Text> messages_;
};

TEST_F(LogTest, OffWritesAndCountsNothing) {
  SetLogFileName(path_);
  EXPECT_EQ(WriteLog("FEIL: x"), -1);
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(Log().ErrorCount, 0);
}

TEST_F(LogTest, LinesAreStampedAndClassified) {
  Log().LogToFile = true;
  SetLogFileName(path_);
  struct Case {
    const char* message;
    int errors, warnings;
  } cases[] = {
      {"FEIL: a", 1, 0},      {"ERROR:b", 1, 0},  {"ADVARSEL: c", 0, 1}, {"WARNING: d", 0, 1},
      {" FEIL: e", 0, 0},     {"feil: f", 0, 0},  {"LATAPI: ERROR 5", 0, 0}, {"", 0, 0},
  };
  std::string expected;
  for (const Case& c : cases) {
    int errors = Log().ErrorCount, warnings = Log().WarningCount;
    EXPECT_EQ(WriteLog(c.message), 0);
    EXPECT_EQ(Log().ErrorCount - errors, c.errors) << c.message;
    EXPECT_EQ(Log().WarningCount - warnings, c.warnings) << c.message;
    expected += std::string("24.12.2026 13:04:05 ") + c.message + "\r\n";
  }
  EXPECT_EQ(Contents(), expected);
}

TEST_F(LogTest, ClearLogLeavesOneLineAndResetsErrorsOnly) {
  Log().LogToFile = true;
  SetLogFileName(path_);
  WriteLog("FEIL: a");
  WriteLog("ADVARSEL: b");
  Log().LogToFile = false;  // clearing does not ask
  ClearLog();
  EXPECT_EQ(Contents(), "24.12.2026 13:04:05" + W(" LOGGFIL TØMT (TextFile.ClearLog).") + "\r\n");
  EXPECT_EQ(Log().ErrorCount, 0);
  EXPECT_EQ(Log().WarningCount, 1);
}

TEST_F(LogTest, LinesBeforeTheNameAreHeldOnlyWhileLoggingStaysOn) {
  Log().LogToFile = true;
  WriteLog("Oppretter mappen x");
  SetLogFileName(path_);
  EXPECT_EQ(Contents(), "24.12.2026 13:04:05 Oppretter mappen x\r\n");

  fs::remove(path_);
  SetLogFileName("");
  WriteLog("held");
  Log().LogToFile = false;
  SetLogFileName(path_);
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(LogTest, FailedOpenShowsCreateAndCloseMessages) {
  Log().LogToFile = true;
  SetLogFileName((dir_ / "missing" / "x.log").string());
  EXPECT_NE(WriteLog("a"), 0);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].rfind(W("FEIL|Feil under oppretting av ny fil: "), 0), 0u);
  EXPECT_EQ(messages_[1], W("FEIL|Feil under lukking av fil"));
  EXPECT_NE(Log().LastIoResult, 0);
}

}  // namespace
}  // namespace lat

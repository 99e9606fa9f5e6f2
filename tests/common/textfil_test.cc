#include "common/textfil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "common/felles.h"
#include "common/native_file.h"
#include "common/text.h"

namespace lat {
namespace {

namespace fs = std::filesystem;

// The system's numbers for a name in a folder that is not there, a folder opened as a file and
// a file that was never opened.
#ifdef _WIN32
constexpr int kNoFolder = 3;
constexpr int kFolder = 5;
constexpr int kNotOpen = 6;
#else
constexpr int kNoFolder = ENOENT;
constexpr int kFolder = EISDIR;
constexpr int kNotOpen = EBADF;
#endif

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
      {"FEIL: a", 1, 0},  {"ERROR:b", 1, 0}, {"ADVARSEL: c", 0, 1},     {"WARNING: d", 0, 1},
      {" FEIL: e", 0, 0}, {"feil: f", 0, 0}, {"LATAPI: ERROR 5", 0, 0}, {"", 0, 0},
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

TEST_F(LogTest, FailedLineShowsTheFirstFailureOnly) {
  const std::string missing = (dir_ / "missing" / "x.log").string();
  EXPECT_NE(AppendLine(missing, "a"), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], W("FEIL|Feil under oppretting av ny fil: ") + missing + "  (" +
                              std::to_string(kNoFolder) + ")");
  EXPECT_NE(Log().LastIoResult, 0);
}

// Each text-file operation that fails shows its own message, with the name as given and the
// platform's code; a step that succeeds shows none.
TEST_F(LogTest, TextFileOperationsShowTheirFailures) {
  const std::string folder = dir_.string() + static_cast<char>(fs::path::preferred_separator) +
                             W("mappeø");  // a name in Windows-1252
  fs::create_directory(PlatformPath(folder));
  std::ofstream(path_, std::ios::binary) << "a\r\n";
  struct Case {
    const char* what;
    std::function<int32_t(TextFileHandle&)> step;
    int32_t code;
    Text message;  // empty: none
  };
  std::vector<Case> cases = {
      {"append to a folder", [&](TextFileHandle& h) { return OpenAppend(h, folder); }, kFolder,
       W("FEIL|Feil under åpning av ") + folder + "  (" + std::to_string(kFolder) + ")"},
      {"create over a folder", [&](TextFileHandle& h) { return CreateNew(h, folder); }, kFolder,
       W("FEIL|Feil under oppretting av ny fil: ") + folder + "  (" + std::to_string(kFolder) +
           ")"},
      {"close of nothing opened", [](TextFileHandle& h) { return CloseText(h); }, kNotOpen,
       W("FEIL|Feil under lukking av fil")},
      {"append to a file", [&](TextFileHandle& h) { return OpenAppend(h, path_) | CloseText(h); },
       0, ""},
  };
#ifndef _WIN32
  const std::string link = (dir_ / "lenke.log").string();
  fs::create_symlink(path_, link);
  cases.push_back({"append through a link", [&](TextFileHandle& h) { return OpenAppend(h, link); },
                   ELOOP,
                   W("FEIL|Feil under åpning av ") + link + "  (" + std::to_string(ELOOP) + ")"});
#endif
  for (const Case& c : cases) {
    messages_.clear();
    TextFileHandle handle;
    EXPECT_EQ(c.step(handle), c.code) << c.what;
    EXPECT_EQ(Log().LastIoResult, c.code) << c.what;
    EXPECT_EQ(messages_, c.message.empty() ? std::vector<Text>{} : std::vector<Text>{c.message})
        << c.what;
    if (handle.file != nullptr) CloseText(handle);
  }
  EXPECT_EQ(Contents(), "a\r\n");
}

// Without a window's message box a message goes to stderr, caption first, in UTF-8.
TEST_F(LogTest, MessagesWithoutABoxGoToStandardError) {
  SetMessageHook({});
  std::ostringstream err;
  std::streambuf* saved = std::cerr.rdbuf(err.rdbuf());
  TextFileHandle handle;
  CloseText(handle);
  ShowMessage(W("FEIL"), W("Kan ikke åpne ") + "\xD8l.pdb");
  std::cerr.rdbuf(saved);
  EXPECT_EQ(err.str(), "FEIL: Feil under lukking av fil\nFEIL: Kan ikke åpne Øl.pdb\n");
}

// A log that cannot be written, whatever the reason, gives one message and one error for the
// whole run, and nothing at the log's name is written through.
TEST_F(LogTest, ALogThatCannotBeWrittenIsReportedOncePerRun) {
  const fs::path victim = dir_ / "victim.txt";
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string message;
  };
  const Text kCreating = W("FEIL|Feil under oppretting av ny fil: ");
  std::vector<Case> cases = {
      {"missing folder", [&] { path_ = (dir_ / "missing" / "x.log").string(); },
       kCreating + (dir_ / "missing" / "x.log").string() + "  (" + std::to_string(kNoFolder) + ")"},
      {"full disk", [] { SetTextCloseFaultForTesting(ENOSPC); },
       W("FEIL|Feil under lukking av fil")},
#ifdef _WIN32
      // A folder is denied; a device, here under a name any folder holds, is refused.
      {"folder", [&] { fs::create_directory(path_); }, kCreating + path_ + "  (5)"},
      {"device", [&] { path_ = (dir_ / "NUL").string(); },
       kCreating + (dir_ / "NUL").string() + "  (87)"},
#else
      {"link to a file", [&] { fs::create_symlink(victim, path_); },
       kCreating + path_ + "  (" + std::to_string(ELOOP) + ")"},
      {"dangling link", [&] { fs::create_symlink(dir_ / "made.txt", path_); },
       kCreating + path_ + "  (" + std::to_string(ELOOP) + ")"},
      {"FIFO", [&] { ::mkfifo(path_.c_str(), 0644); },
       kCreating + path_ + "  (" + std::to_string(ENXIO) + ")"},
#endif
  };
  const std::string kLog = (dir_ / "latview.log").string();
  for (const Case& c : cases) {
    ResetLogForTesting();
    messages_.clear();
    path_ = kLog;
    fs::remove_all(path_);
    std::ofstream(victim) << "keep";
    if (c.what == std::string("full disk")) std::ofstream(path_, std::ios::binary) << "old\r\n";
    c.make();
    Log().LogToFile = true;
    SetLogFileName(path_);
    ClearLog();
    for (int i = 0; i < 50; ++i) EXPECT_NE(WriteLog("Sletter x"), 0) << c.what;
    EXPECT_EQ(messages_, std::vector<Text>{c.message}) << c.what;
    EXPECT_EQ(Log().ErrorCount, 1) << c.what;
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep") << c.what;
    EXPECT_FALSE(fs::exists(dir_ / "made.txt")) << c.what;
  }
}

}  // namespace
}  // namespace lat

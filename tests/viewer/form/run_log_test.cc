// A whole run of the viewer as its program runs it, start to stop, and the log it leaves, line
// by line: the clock, the program's path and the names of the user and the machine are fixed.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/felles.h"
#include "common/textfil.h"
#include "ls_reg/environment.h"
#include "ls_reg/platform.h"
#include "ls_reg/sysinfo.h"
#include "tests/support/log_capture.h"
#include "tests/viewer/form/form_fixture.h"
#include "viewer/form/desk_form.h"

namespace lat {
namespace {

namespace fs = std::filesystem;

// The working directory, APPDATA and TEMP of the run, in a folder of their own.
class RunLogTest : public testing::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    saved_cwd_ = fs::current_path();
    work_ = folder_.path() / "arbeid";
    appdata_ = folder_.path() / "appdata";
    fs::create_directories(work_);
    fs::current_path(work_);
    Keep("APPDATA", appdata_.string());
    Keep("TEMP", std::nullopt);
    Keep("WINDIR", std::nullopt);
    Keep("USERNAME", std::nullopt);
    SetClockForTesting([] { return EncodeDateTime({2026, 12, 24, 13, 4, 5}); });
    SetProgramFilePathForTesting("/opt/korvella/bin/latview");
    SystemSources& sources = Sources();
    sources.account_name = [] { return std::optional<Text>("kari"); };
    sources.host_name = [] { return Text("node1"); };
    sources.ipv4_addresses = [] { return std::vector<Text>{"10.0.0.7"}; };
    sources.resolver_file = (folder_.path() / "resolv.conf").string();
  }
  void TearDown() override {
    FormTest::TearDown();
    SetClockForTesting({});
    fs::current_path(saved_cwd_);
    for (const auto& [name, value] : saved_env_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

  void Keep(const std::string& name, std::optional<std::string> value) {
    const char* old = std::getenv(name.c_str());
    saved_env_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

  // The program's sequence: the environment, the window and its events, the end.
  void Run(std::vector<std::string> arguments, const std::function<void(DeskForm&)>& events) {
    arguments.insert(arguments.begin(), "/opt/korvella/bin/latview");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    EnvironmentStart(static_cast<int>(arguments.size()), argv.data());
    form_ = std::make_unique<DeskForm>(shell_);
    form_->FormCreate();
    form_->FormShow();
    events(*form_);
    EnvironmentStop();
    form_.reset();
  }

  std::vector<std::string> LogLines() {
    std::ifstream in(appdata_ / "Korvella" / "log" / "latview.log", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> lines;
    size_t begin = 0;
    for (size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
      lines.push_back(text.substr(begin, end - begin));
    }
    EXPECT_EQ(begin, text.size()) << "every line ends in CR LF";
    return lines;
  }

  void ExpectLog(const std::vector<std::string>& expected) {
    const std::vector<std::string> lines = LogLines();
    for (size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
      EXPECT_EQ(i < lines.size() ? lines[i] : "(none)",
                i < expected.size() ? expected[i] : "(none)")
          << "line " << i + 1;
    }
    EXPECT_TRUE(LogFileName().empty()) << "nothing is logged after the end";
  }

  testing::TempFolder folder_;
  fs::path saved_cwd_;
  fs::path work_;
  fs::path appdata_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

// The start lines, the engine's lines of the open and of each list laid out (a list's end is
// found by a step down that fails), and the end lines; every line stamped and ended in CR LF.
TEST_F(RunLogTest, AVerboseRunFromStartToStop) {
  std::ofstream(folder_.path() / "resolv.conf") << "domain kontor.example\n";
  const std::string ini = (work_ / "KORVELLA.INI").string();
  std::ofstream(ini) << "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\n";
  const std::vector<int32_t> pos = MakeDatabase("kunder.pdb", "Data\n  Kunder\n    Ola\n");
  ASSERT_EQ(pos, (std::vector<int32_t>{256, 776, 1296}));
  Run({"kunder.pdb", "--user", "ola"}, [&](DeskForm& form) {
    ASSERT_EQ(CursorPos(), 776);
    form.paintbox1MouseDown(kSecondZone, RowY(1));  // into the sub-list of "Kunder"
    ASSERT_EQ(CursorPos(), 1296);
  });
  const std::string kStamp = "24.12.2026 13:04:05 ";
  const std::vector<std::string> expected = {
      kStamp + "START: /opt/korvella/bin/latview",
      kStamp + "INIFIL: " + ini,
      kStamp + "BRUKER: OLA",
      kStamp + "LOGIN: kari  node: node1.kontor.example IP:10.0.0.7",
      kStamp + "LATAPI: Verbose logging enabled.",
      kStamp + "LATAPI: Database filename is set to kunder.pdb",
      kStamp + "LATAPI: trying to open database",
      kStamp + "LATAPI: database opened with no errors",
      kStamp + "LATAPI: FILENAME:kunder.pdb TASK:open database",
      kStamp + "LATAPI: There is no pointer down from pos 776",   // created; the show finds
                                                                  // it laid out
      kStamp + "LATAPI: There is no pointer down from pos 1296",  // the sub-list
      kStamp + "Oppdaterer " + ini,
      kStamp + "AVSLUTTER PROGRAM. 0 feilmeldinger og 0 advarsler",
  };
  ExpectLog(expected);
}

// Without verbose logging: the start lines without LOGIN, the open's lines that are always
// written, and no end lines. A missing database is not created unless the settings ask.
TEST_F(RunLogTest, AQuietRunOfAMissingDatabase) {
  const std::string ini = (work_ / "KORVELLA.INI").string();
  std::ofstream(ini) << "[STANDARD]\r\nLogToFile=1\r\n";
  Run({"borte.pdb"}, [](DeskForm&) {});
  const std::string kStamp = "24.12.2026 13:04:05 ";
  ExpectLog({
      kStamp + "START: /opt/korvella/bin/latview",
      kStamp + "INIFIL: " + ini,
      kStamp + "BRUKER: KARI",
      kStamp + "LATAPI: Database filename is set to borte.pdb",
      kStamp + "LATAPI: Did NOT creating database borte.pdb",
  });
}

// What the start passed over is in the status line until the first event, and in the log.
TEST_F(RunLogTest, SettingsPassedOverAreSaidInTheStatusLine) {
  const fs::path other = folder_.path() / "other";
  fs::create_directories(other);
  fs::create_directories(appdata_ / "Korvella" / "data");  // no first run: no tree recorded
  const std::string ini = (work_ / "KORVELLA.INI").string();
  std::ofstream(ini) << "[STANDARD]\r\nLogToFile=1\r\n[FOLDERS]\r\nlog_folder=" << other.string()
                     << "/\r\n";
  MakeDatabase("kunder.pdb", "Data\n  Kunder\n  Varer\n");
  const std::string base = appdata_.string() + "/Korvella/";
  const std::string warning = "loggmappen " + other.string() + "/ ligger utenfor " + base +
                              W(" og blir ikke brukt; loggen skrives i ") + base + "log/";
  Run({"kunder.pdb"}, [&](DeskForm& form) {
    EXPECT_EQ(shell_.status, warning);
    form.paintbox1MouseDown(kSecondZone + 40, RowY(1));
    EXPECT_EQ(shell_.status.rfind("Posisjon ", 0), 0u) << shell_.status;
  });
  const std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "24.12.2026 13:04:05 INIFIL: " + ini);
  EXPECT_EQ(lines[3], "24.12.2026 13:04:05 ADVARSEL: " + warning);
  EXPECT_TRUE(fs::is_empty(other));
}

}  // namespace
}  // namespace lat

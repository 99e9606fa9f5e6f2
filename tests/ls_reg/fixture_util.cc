#include "tests/ls_reg/fixture_util.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/felles.h"
#include "common/textfil.h"
#include "ls_reg/environment.h"
#include "ls_reg/platform.h"
#include "ls_reg/settings.h"
#include "ls_reg/sysinfo.h"

namespace lat {

void RuntimeTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  root_ = fs::temp_directory_path() / ("lat_rt_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(root_);
  appdata_ = root_ / "appdata";
  work_ = root_ / "work";
  program_ = root_ / "opt" / "bin" / "latview";
  fs::create_directories(appdata_);
  fs::create_directories(work_);
  saved_cwd_ = fs::current_path();
  fs::current_path(work_);

  SetEnv("APPDATA", appdata_.string());
  for (const char* name : {"TEMP", "WINDIR", "USERNAME", "XDG_CONFIG_HOME"}) {
    SetEnv(name, std::nullopt);
  }
  ResetProcess();
  SetClockForTesting([] { return EncodeDateTime({2026, 12, 24, 13, 4, 5}); });
  SetMessageHook([this](std::string_view caption, std::string_view text) {
    messages_.push_back(std::string(caption) + "|" + std::string(text));
  });
}

void RuntimeTest::ResetProcess() {
  ResetEnvironmentForTesting();
  ResetLogForTesting();
  SetProgramFilePathForTesting(program_.string());
  SystemSources& sources = Sources();
  sources.account_name = [] { return std::optional<Text>("kari"); };
  sources.host_name = [] { return Text("node1"); };
  sources.ipv4_addresses = [] { return std::vector<Text>{}; };
  sources.resolver_file = (root_ / "resolv.conf").string();
}

void RuntimeTest::TearDown() {
  fs::current_path(saved_cwd_);
  for (const auto& [name, value] : saved_env_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  ResetEnvironmentForTesting();
  ResetLogForTesting();
  SetClockForTesting({});
  SetMessageHook({});
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(root_, ec)) {
    if (entry.is_directory() && !entry.is_symlink()) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
  fs::remove_all(root_, ec);
}

std::string RuntimeTest::Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void RuntimeTest::Write(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void RuntimeTest::SetEnv(const char* name, std::optional<std::string> value) {
  if (!saved_env_.count(name)) {
    const char* old = std::getenv(name);
    saved_env_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

std::vector<std::string> RuntimeTest::LogMessages(const fs::path& log) {
  static const std::string kStamp = "24.12.2026 13:04:05 ";
  std::vector<std::string> out;
  std::string text = Read(log);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.substr(0, kStamp.size()), kStamp);
    out.push_back(line.substr(kStamp.size()));
    start = end == std::string::npos ? text.size() : end + 2;
  }
  return out;
}

fs::path RuntimeTest::LogHere() {
  fs::path log = root_ / "test.log";
  Log().LogToFile = true;
  SetLogFileName(log.string());
  return log;
}

fs::path RuntimeTest::SettingsHere() {
  fs::path ini = root_ / "KORVELLA.INI";
  IniFileName() = ini.string();
  LoadSettings();
  return ini;
}

void RuntimeTest::Start(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), program_.string());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  EnvironmentStart(static_cast<int>(arguments.size()), argv.data());
}

}  // namespace lat

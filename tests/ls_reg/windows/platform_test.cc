// The runtime environment's Windows layer, asked for real answers under the system it runs on:
// names, folders and paths, the registry's lookups, the settings file and the clean-up.
#include <windows.h>
#undef ReplaceFile  // the system's macro for ReplaceFileW; ls_reg's own is meant

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

#include "common/textfil.h"
#include "common/wide_text.h"
#include "ls_reg/cleanup.h"
#include "ls_reg/environment.h"
#include "ls_reg/folders.h"
#include "ls_reg/paths.h"
#include "ls_reg/platform.h"
#include "ls_reg/replace_file.h"
#include "ls_reg/settings.h"
#include "ls_reg/settings_file.h"
#include "ls_reg/sysinfo.h"
#include "ls_reg/windows/registry.h"

namespace lat {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

Text Env(const char* name) {
  return EnvironmentValue(name);
}

void SetEnv(const char* name, const Text& value) {
  SetEnvironmentVariableW(WideText(name).c_str(),
                          value.empty() ? nullptr : WideText(value).c_str());
}

bool Exists(const Text& path) {
  return GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteText(const Text& path, const std::string& text) {
  ASSERT_EQ(ReplaceFile(path, text), 0) << path;
}

// Each test in its own folder below the system's temporary folder, as the per-user folder.
class WindowsLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = WithSeparator(Env("TEMP")) + "lat_windows_" + Dec(GetCurrentProcessId()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
    ASSERT_TRUE(ForceFolders(root_));
    saved_appdata_ = Env("APPDATA");
    SetEnv("APPDATA", root_ + "appdata");
    ResetEnvironmentForTesting();
    ResetLogForTesting();
  }

  void TearDown() override {
    SetEnv("APPDATA", saved_appdata_);
    ResetEnvironmentForTesting();
    ResetLogForTesting();
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(WideText(root_)), ignored);
  }

  std::vector<Text> LogHere() {
    Log().LogToFile = true;
    SetLogFileName(root_ + "test.log");
    return {};
  }

  std::vector<Text> Logged() const {
    std::vector<Text> lines;
    FILE* file = _wfopen(WideText(root_ + "test.log").c_str(), L"rb");
    if (!file) return lines;
    char line[1024];
    while (std::fgets(line, sizeof line, file)) {
      Text text(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      lines.push_back(text.substr(text.find(' ', text.find(' ') + 1) + 1));  // past the stamp
    }
    std::fclose(file);
    return lines;
  }

  Text root_;
  Text saved_appdata_;
};

TEST_F(WindowsLayerTest, PathsUseBackslashesAndExpandAsTheSystemDoes) {
  EXPECT_EQ(PerUserBase(), root_ + "appdata\\Korvella\\");
  EXPECT_EQ(WithSeparator("C:\\a"), "C:\\a\\");
  EXPECT_EQ(WithSeparator("C:\\a\\"), "C:\\a\\");
  EXPECT_EQ(FolderPart("C:\\opt\\bin\\latview.exe"), "C:\\opt\\bin\\");
  EXPECT_EQ(FolderPart("C:/opt/latview.exe"), "C:/opt/");  // the system takes "/" too
  EXPECT_EQ(FileNamePart("C:\\opt\\bin\\latview.exe"), "latview.exe");
  EXPECT_EQ(ExpandPath("C:\\opt\\x\\bin\\..\\doc"), "C:\\opt\\x\\doc");
  EXPECT_EQ(ExpandPath("C:\\opt\\.\\etc\\"), "C:\\opt\\etc\\");
  EXPECT_THAT(ProgramFilePath(), HasSubstr("\\"));
  EXPECT_THAT(ProgramFilePath(), ::testing::EndsWith(".exe"));
}

TEST_F(WindowsLayerTest, TheFolderTreeIsMadeAndRecordedWithBackslashes) {
  IniFileName() = root_ + "KORVELLA.INI";
  LoadSettings();
  LogHere();
  MakeFolderTree();
  const Text base = PerUserBase();
  EXPECT_TRUE(FolderExists(base + "export\\html\\varer"));
  EXPECT_EQ(korvellapath("export\\html"), base + "export\\html\\");
  EXPECT_EQ(korvellapath("bin"), FolderPart(ProgramFilePath()));
  const std::vector<Text> lines = Logged();
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines.front(), "Oppretter mappen " + base + "archive");

  // A folder that is there already: the system's own number for it (183).
  mkdirsafe(base + "tmp");
  EXPECT_EQ(Logged().back(), "FEIL: [mkdirsafe:183] kan ikke opprette mappen " + base + "tmp");
  // A folder named with Norwegian letters is made with those letters.
  EXPECT_EQ(korvellapath(W("rapporter\\Ødegård")), base + W("rapporter\\Ødegård\\"));
  EXPECT_NE(GetFileAttributesW((WideText(base) + L"rapporter\\\u00D8deg\u00E5rd").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

TEST_F(WindowsLayerTest, NamesAndFoldersAreTheSystemsOwn) {
  wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(GetComputerNameW(computer, &length));
  EXPECT_EQ(UpperCase(NodeName()), UpperCase(FromWide(std::wstring(computer, length))));

  // Without the old logon key the login name is the account's, from USERNAME.
  EXPECT_EQ(LoginName(), Env("USERNAME"));
  EXPECT_FALSE(LoginName().empty());
  EXPECT_EQ(UserName(), UpperCase(LoginName()));
  EXPECT_EQ(TempFolder(), Env("TEMP"));

  EXPECT_TRUE(std::regex_match(OsVersionText(),
                               std::regex(R"(Windows NT/2000/XP Version: \d+\.\d+ Build: \d+)")))
      << OsVersionText();
  const Text ip = IpAddress();
  if (DomainName().empty()) {
    EXPECT_EQ(ip, "");
  } else {
    EXPECT_TRUE(std::regex_match(ip, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << ip;
  }
  const Text spool = SpoolFolder();
  if (!spool.empty()) {
    EXPECT_THAT(UpperCase(spool), HasSubstr("SPOOL"));
  }
}

// The registry of a test: keys and their text values, and values of another type.
class FakeRegistry : public Registry {
 public:
  RegistryText Read(const Text& key, const Text& value) override {
    RegistryText out;
    auto k = keys_.find(key);
    if (k == keys_.end()) return out;
    out.key_opened = true;
    auto v = k->second.find(value);
    if (v == k->second.end()) return out;
    out.is_text = v->second != kNotText;
    if (out.is_text) out.text = v->second;
    return out;
  }
  std::vector<Text> Subkeys(const Text& key) override {
    std::vector<Text> names;
    for (const auto& [name, values] : keys_) {
      if (name.rfind(key + "\\", 0) == 0) names.push_back(name.substr(key.size() + 1));
    }
    return names;
  }

  static constexpr const char* kNotText = "\x01(multi)";
  std::map<Text, std::map<Text, Text>> keys_;
};

constexpr const char* kTcpip = "System\\CurrentControlSet\\Services\\TCPIP\\Parameters";
constexpr const char* kInterfaces =
    "System\\CurrentControlSet\\Services\\TCPIP\\Parameters\\Interfaces";

TEST_F(WindowsLayerTest, LookupsFollowTheirKeysAndFallBacks) {
  FakeRegistry registry;
  SetRegistryForTesting(&registry);
  SetEnv("USERNAME", "kari");

  // No logon key: the environment. A logon key without the value: "BRUKER", not the
  // environment.
  EXPECT_EQ(LoginName(), "kari");
  registry.keys_["Network\\Logon"] = {};
  ResetUserNameForTesting();
  EXPECT_EQ(LoginName(), "");
  EXPECT_EQ(UserName(), "BRUKER");
  registry.keys_["Network\\Logon"]["Username"] = W("kåre");
  ResetUserNameForTesting();
  EXPECT_EQ(UserName(), W("KÅRE"));
  UserOverride() = "ola";
  ResetUserNameForTesting();
  EXPECT_EQ(UserName(), "OLA");
  EXPECT_EQ(LoginName(), W("kåre"));

  // No domain: no address at all, and the LOGIN line ends in " IP:".
  EXPECT_EQ(IpAddress(), "");
  registry.keys_[kTcpip] = {{"Domain", ""}, {"DhcpDomain", "firma.no"}};
  EXPECT_EQ(DomainName(), "firma.no");
  // A domain, and interfaces whose only address is a list of texts, or none.
  registry.keys_[Text(kInterfaces) + "\\{a}"] = {{"IPAddress", FakeRegistry::kNotText}};
  registry.keys_[Text(kInterfaces) + "\\{b}"] = {{"DhcpIPAddress", "0.0.0.0"}};
  EXPECT_EQ(IpAddress(), "0.0.0.0");
  registry.keys_[Text(kInterfaces) + "\\{c}"] = {{"DhcpIPAddress", "0.0.0.0"},
                                                 {"IPAddress", "10.0.0.7"}};
  EXPECT_EQ(IpAddress(), "10.0.0.7");
  IpOverride() = "192.168.1.1";
  EXPECT_EQ(IpAddress(), "192.168.1.1");

  LogHere();
  Log().LogToFile = true;
  registry.keys_["System\\CurrentControlSet\\Control\\ComputerName\\ComputerName"] = {
      {"ComputerName", "NODE1"}};
  LogLogin();
  EXPECT_EQ(Logged().back(), W("LOGIN: kåre  node: NODE1.firma.no IP:192.168.1.1"));
  SetEnv("USERNAME", Env("USERNAME"));
}

TEST_F(WindowsLayerTest, SettingsAreReadOnlyFromFilesAndNeverWrittenWhenMarkedReadOnly) {
  const Text ini = root_ + "KORVELLA.INI";
  WriteText(ini, "[STANDARD]\r\nLogToFile=1\r\n");
  EXPECT_EQ(ReadSettingsFile(ini, SettingsOrigin::kWorkingDirectory, 0).bytes,
            "[STANDARD]\r\nLogToFile=1\r\n");
  // A folder and a device are refused, and reading the device does not wait.
  EXPECT_EQ(ReadSettingsFile(root_, SettingsOrigin::kPerUser, 0).refusal, "ikke en vanlig fil");
  EXPECT_FALSE(ReadSettingsFile("NUL", SettingsOrigin::kPerUser, 0).refusal.empty());
  EXPECT_EQ(ReadSettingsFile(root_ + "absent.ini", SettingsOrigin::kPerUser, 0).refusal, "");

  SetFileAttributesW(WideText(ini).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(IsMarkedReadOnly(ini));
  IniFileName() = ini;
  LoadSettings();
  IniWriteString("LogToFile", "0");
  EXPECT_TRUE(SaveSettings());
  EXPECT_EQ(ReadSettingsFile(ini, SettingsOrigin::kPerUser, 0).bytes,
            "[STANDARD]\r\nLogToFile=1\r\n");
  SetFileAttributesW(WideText(ini).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(IsMarkedReadOnly(ini));
  EXPECT_TRUE(SaveSettings());
  EXPECT_EQ(ReadSettingsFile(ini, SettingsOrigin::kPerUser, 0).bytes,
            "[STANDARD]\r\nLogToFile=0\r\n");
  EXPECT_TRUE(IsOwnRegularFile(ini));
}

TEST_F(WindowsLayerTest, CleanUpEmptiesTheFolderAndKeepsIt) {
  const Text tmp = PerUserBase() + "tmp\\";
  ASSERT_TRUE(ForceFolders(tmp + "sub\\deeper"));
  WriteText(tmp + "a.txt", "a");
  WriteText(tmp + "sub\\deeper\\b.txt", "b");
  WriteText(tmp + "locked.txt", "c");
  SetFileAttributesW(WideText(tmp + "locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  LogHere();
  Log().VerboseLogging = true;
  EmptyFolder(tmp);
  EXPECT_TRUE(FolderExists(tmp));
  EXPECT_FALSE(Exists(tmp + "a.txt"));
  EXPECT_FALSE(Exists(tmp + "locked.txt"));
  EXPECT_FALSE(Exists(tmp + "sub"));
  EXPECT_THAT(Logged(), ::testing::Contains("Sletter mappen " + tmp + "sub\\deeper\\"));
  EXPECT_THAT(Logged(), ::testing::Contains("Sletter " + tmp + "sub\\deeper\\b.txt"));

  // A file in use without delete sharing stays, and is reported.
  WriteText(tmp + "busy.txt", "d");
  HANDLE busy = CreateFileW(WideText(tmp + "busy.txt").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  EmptyFolder(tmp);
  CloseHandle(busy);
  EXPECT_TRUE(Exists(tmp + "busy.txt"));
  EXPECT_EQ(Logged().back(), "FEIL: kan ikke slette filen " + tmp + "busy.txt");

  // A folder that is no temporary folder of the user's, though its name says so, stays whole.
  const Text elsewhere = root_ + "tmp\\";
  ASSERT_TRUE(ForceFolders(elsewhere));
  WriteText(elsewhere + "keep.txt", "e");
  EmptyFolder(elsewhere);
  EXPECT_TRUE(Exists(elsewhere + "keep.txt"));
  EXPECT_EQ(Logged().back(),
            "ADVARSEL: " + elsewhere + W(" er ikke en midlertidig mappe og blir ikke tømt."));
}

}  // namespace
}  // namespace lat

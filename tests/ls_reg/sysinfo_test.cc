#include "ls_reg/sysinfo.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "common/textfil.h"
#include "tests/ls_reg/fixture_util.h"

namespace lat {
namespace {

using SysinfoTest = RuntimeTest;

TEST(OsVersion, KernelReleaseInTheVersionLayout) {
  struct Case {
    const char* name;
    const char* release;
    const char* text;
  } cases[] = {
      {"Linux", "6.1.0-18-amd64", "Linux Version: 6.1 Build: 0"},
      {"Linux", "5.15.167.4-microsoft", "Linux Version: 5.15 Build: 167"},
      {"Linux", "6", "Linux Version: 6.0 Build: 0"},
      {"Linux", "rc", "Linux Version: 0.0 Build: 0"},
      {"", "", "Ukjent Version: 0.0 Build: 0"},
      {"A-system-name-of-thirty-chars", "1.2.3", "A-system-name-of-thirty-chars Versi1.2 Build: 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatOsVersion(c.name, c.release), c.text) << c.release;
}

TEST_F(SysinfoTest, UserNameFallsBackAndIsUpperCase) {
  struct Case {
    std::string override_name;
    std::optional<Text> account;
    std::optional<std::string> username_env;
    Text user, login;
  } cases[] = {
      {"ola", "kari", "per", "OLA", "kari"},
      {"", "kari", "per", "KARI", "kari"},
      {"", std::nullopt, "per", "PER", "per"},
      {"", std::nullopt, std::nullopt, "BRUKER", ""},
      {"", W("blåbærø"), std::nullopt, W("BLÅBÆRØ"), W("blåbærø")},
      {"", std::nullopt, "øyvind", W("ØYVIND"), W("øyvind")},
      {std::string(70, 'x'), "kari", std::nullopt, std::string(63, 'X'), "kari"},
  };
  for (const Case& c : cases) {
    ResetUserNameForTesting();
    UserOverride() = c.override_name;
    Sources().account_name = [&] { return c.account; };
    SetEnv("USERNAME", c.username_env);
    EXPECT_EQ(UserName(), c.user) << c.user;
    EXPECT_EQ(LoginName(), c.login) << c.user;
  }
  UserOverride() = "another";
  EXPECT_EQ(UserName(), std::string(63, 'X'));  // kept for the run
}

TEST_F(SysinfoTest, DomainAddressAndTheLoginLine) {
  fs::path log = LogHere();
  struct Case {
    Text host;
    std::optional<std::string> resolver;
    std::vector<Text> addresses;
    Text ip_override;
    Text domain, ip;
  } cases[] = {
      {"node1.firma.no", std::nullopt, {"10.0.0.5"}, "", "firma.no", "10.0.0.5"},
      {"node1", "# x\nsearch kontor.no lan\n", {"10.0.0.5"}, "", "kontor.no", "10.0.0.5"},
      {"node1", "nameserver 1.1.1.1\ndomain lan.no\nsearch other\n", {}, "", "lan.no", "0.0.0.0"},
      {"node1", "search .\n", {"10.0.0.5"}, "", "", ""},
      {"node1", std::nullopt, {"10.0.0.5"}, "", "", ""},
      {"node1.x", std::nullopt, {"0.0.0.0", "192.168.1.9"}, "", "x", "192.168.1.9"},
      {"node1", std::nullopt, {}, "10.1.1.1", "", "10.1.1.1"},
  };
  for (const Case& c : cases) {
    Sources().host_name = [&] { return c.host; };
    Sources().ipv4_addresses = [&] { return c.addresses; };
    fs::remove(Sources().resolver_file);
    if (c.resolver) Write(Sources().resolver_file, *c.resolver);
    IpOverride() = c.ip_override;
    EXPECT_EQ(NodeName(), "node1");
    EXPECT_EQ(DomainName(), c.domain) << c.host;
    EXPECT_EQ(IpAddress(), c.ip) << c.host;
    LogLogin();
    EXPECT_EQ(LogMessages(log).back(), "LOGIN: kari  node: node1." + c.domain + " IP:" + c.ip);
  }
}

TEST_F(SysinfoTest, SpoolAndTemporaryFolders) {
  EXPECT_EQ(SpoolFolder(), "");
  EXPECT_EQ(TempFolder(), "");
  SetEnv("TEMP", "/var/temp");
  EXPECT_EQ(TempFolder(), "/var/temp");
}

TEST_F(SysinfoTest, RealSourcesAnswer) {
  ResetSystemInfoForTesting();
  const passwd* account = ::getpwuid(::getuid());
  EXPECT_EQ(LoginName(), account ? account->pw_name : "");
  EXPECT_EQ(NodeName().find('.'), Text::npos);
  utsname names{};
  ASSERT_EQ(::uname(&names), 0);
  EXPECT_EQ(OsVersionText().rfind(std::string(names.sysname) + " Version: ", 0), 0u);
  Text ip = IpAddress();
  EXPECT_EQ(ip.empty(), DomainName().empty()) << ip;
}

}  // namespace
}  // namespace lat

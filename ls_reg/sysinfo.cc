#include "ls_reg/sysinfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <charconv>
#include <fstream>
#include <sstream>

#include "ls_reg/paths.h"
#include "ls_reg/platform.h"
#include "ls_reg/platform_parts.h"

namespace lat {
namespace {

std::optional<Text> AccountName() {
  const passwd* account = ::getpwuid(::getuid());
  if (!account || !account->pw_name) return std::nullopt;
  return FromPlatform(account->pw_name);
}

Text HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return Text();
  return FromPlatform(name);
}

std::vector<Text> Ipv4Addresses() {
  std::vector<Text> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) out.emplace_back(text);
  }
  ::freeifaddrs(list);
  return out;
}

SystemSources RealSources() {
  SystemSources sources;
  sources.account_name = AccountName;
  sources.host_name = HostName;
  sources.ipv4_addresses = Ipv4Addresses;
  return sources;
}

struct SystemInfoState {
  SystemSources sources = RealSources();
};

SystemInfoState& State() {
  static SystemInfoState state;
  return state;
}

// The first number at the front of text, and text moved past it and one following ".".
int64_t TakeNumber(std::string_view& text) {
  int64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc()) return 0;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  if (!text.empty() && text.front() == '.') text.remove_prefix(1);
  return number;
}

// The "domain" or "search" line that comes first; "." names no domain.
Text ResolverDomain(const Text& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string keyword, value;
    words >> keyword >> value;
    if ((keyword == "domain" || keyword == "search") && !value.empty()) {
      return value == "." ? Text() : Text(value);
    }
  }
  return Text();
}

}  // namespace

Text FormatOsVersion(std::string_view system_name, std::string_view release) {
  Text name = system_name.empty() ? W("Ukjent") : Text(system_name);
  int64_t major = TakeNumber(release);
  int64_t minor = TakeNumber(release);
  int64_t build = TakeNumber(release);
  return Cut(name + " Version: ", 35) + Dec(major) + "." + Dec(minor) + " Build: " + Dec(build);
}

Text OsVersionText() {
  utsname names{};
  if (::uname(&names) != 0) return FormatOsVersion("", "");
  return Cut(FormatOsVersion(FromPlatform(names.sysname), names.release), kLookupLength);
}

Text LoginName() {
  if (std::optional<Text> account = State().sources.account_name()) {
    return Cut(*account, kLookupLength);
  }
  return Cut(EnvironmentValue("USERNAME"), kLookupLength);
}

Text NodeName() {
  Text host = State().sources.host_name();
  return Cut(host.substr(0, host.find('.')), kLookupLength);
}

Text DomainName() {
  Text host = State().sources.host_name();
  size_t dot = host.find('.');
  Text domain = dot == Text::npos ? Text() : host.substr(dot + 1);
  if (domain.empty()) domain = ResolverDomain(State().sources.resolver_file);
  return Cut(domain, kLookupLength);
}

Text IpAddress() {
  if (!IpOverride().empty()) return IpOverride();
  if (DomainName().empty()) return Text();
  for (const Text& address : State().sources.ipv4_addresses()) {
    if (!address.empty() && address != kNoAddress) return address;
  }
  return Text(kNoAddress);
}

// This platform has no spool folder of the user's own: the print system's is the machine's, and
// emptying it would drop every user's jobs.
Text SpoolFolder() {
  return Text();
}

SystemSources& Sources() {
  return State().sources;
}

void ResetPlatformSystemInfoForTesting() {
  State() = SystemInfoState{};
}

}  // namespace lat

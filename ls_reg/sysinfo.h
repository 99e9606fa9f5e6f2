// Who runs the program, on which machine.
#ifndef LAT_LS_REG_SYSINFO_H_
#define LAT_LS_REG_SYSINFO_H_

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace lat {

// Set by start-up from "--user" (63 characters) and "-ip" (15 characters).
Text& UserOverride();
Text& IpOverride();

Text OsVersionText();
Text UserName();  // upper case; cached for the run
Text LoginName();
Text NodeName();
Text DomainName();
Text IpAddress();
Text SpoolFolder();  // always empty here: no print spool belongs to the user
Text TempFolder();
void LogLogin();

// Forgets the cached user name.
void ResetUserNameForTesting();

#ifndef _WIN32
// On Windows the facts come from the machine's registry (ls_reg/windows/registry.h).

// The system name and the kernel release ("6.1.0-18-amd64") in the version line's layout.
Text FormatOsVersion(std::string_view system_name, std::string_view release);

// Where the lookups get their facts. Tests replace single members.
struct SystemSources {
  std::function<std::optional<Text>()> account_name;  // none when the account is unknown
  std::function<Text()> host_name;
  std::function<std::vector<Text>()> ipv4_addresses;  // of interfaces that are up, no loopback
  Text resolver_file = "/etc/resolv.conf";
};
SystemSources& Sources();

#endif  // _WIN32

// Back to a new process: no overrides, no cached name, the real sources.
void ResetSystemInfoForTesting();

}  // namespace lat

#endif  // LAT_LS_REG_SYSINFO_H_

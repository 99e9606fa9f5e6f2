// What the system information of both platforms shares: the switches' overrides, the user's
// name as the programs record it, the temporary folder and the log line of a login.
#include "common/textfil.h"
#include "ls_reg/platform.h"
#include "ls_reg/platform_parts.h"
#include "ls_reg/sysinfo.h"

namespace lat {
namespace {

constexpr size_t kUserLength = 63;

struct UserState {
  Text user_override;
  Text ip_override;
  Text user_name;  // the cache, in the case it was found
};

UserState& State() {
  static UserState state;
  return state;
}

}  // namespace

Text& UserOverride() {
  return State().user_override;
}
Text& IpOverride() {
  return State().ip_override;
}

Text UserName() {
  Text& cache = State().user_name;
  if (cache.empty()) {
    cache = Cut(UserOverride().empty() ? LoginName() : UserOverride(), kUserLength);
  }
  if (cache.empty()) cache = "BRUKER";
  return UpperCase(cache);
}

Text TempFolder() {
  return Cut(EnvironmentValue("TEMP"), kLookupLength);
}

void LogLogin() {
  WriteLog("LOGIN: " + LoginName() + "  node: " + NodeName() + "." + DomainName() +
           " IP:" + IpAddress());
}

void ResetUserNameForTesting() {
  State().user_name.clear();
}

void ResetSystemInfoForTesting() {
  State() = UserState{};
  ResetPlatformSystemInfoForTesting();
}

}  // namespace lat

// Who runs the program, on which machine.
#ifndef LAT_LS_REG_SYSINFO_H_
#define LAT_LS_REG_SYSINFO_H_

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
Text SpoolFolder();
Text TempFolder();
void LogLogin();

// Forgets the cached user name.
void ResetUserNameForTesting();

}  // namespace lat

#endif  // LAT_LS_REG_SYSINFO_H_

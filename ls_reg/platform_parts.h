// What each platform's platform.cc and sysinfo.cc give the files both platforms share
// (platform_shared.cc, sysinfo_shared.cc). Not for the layers above.
#ifndef LAT_LS_REG_PLATFORM_PARTS_H_
#define LAT_LS_REG_PLATFORM_PARTS_H_

#include <cstddef>
#include <string_view>

#include "common/text.h"

namespace lat {

// The longest text a lookup of the system gives.
inline constexpr size_t kLookupLength = 255;
// The address that names none.
inline constexpr std::string_view kNoAddress = "0.0.0.0";

// The running program's file, as the system tells it.
Text SystemProgramFilePath();
// The platform's own part of ResetPlatformForTesting and ResetSystemInfoForTesting.
void ResetSystemPlatformForTesting();
void ResetPlatformSystemInfoForTesting();

}  // namespace lat

#endif  // LAT_LS_REG_PLATFORM_PARTS_H_

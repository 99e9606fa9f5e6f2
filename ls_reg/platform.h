// Facts of the running process that the runtime environment and the engine record.
#ifndef LAT_LS_REG_PLATFORM_H_
#define LAT_LS_REG_PLATFORM_H_

#include <string_view>
#include <vector>

#include "common/text.h"

namespace lat {

// The full path of the running program file.
Text ProgramFilePath();
// Tests may pretend to be another program ("/opt/x/latview").
void SetProgramFilePathForTesting(std::string_view path);

// The command-line arguments after the program name, as start-up received them.
std::vector<Text>& Arguments();

// The value of an environment variable; empty when it is not set.
Text EnvironmentValue(const char* name);

// Forgets the arguments and the pretended program path.
void ResetPlatformForTesting();

}  // namespace lat

#endif  // LAT_LS_REG_PLATFORM_H_

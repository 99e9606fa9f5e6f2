// The start and the end of every program's run: switches, the settings file, the folder tree,
// the log settings, the clean-up, and the first and last lines of the log.
#ifndef LAT_LS_REG_ENVIRONMENT_H_
#define LAT_LS_REG_ENVIRONMENT_H_

#include <vector>

#include "common/text.h"

namespace lat {

// Stores the arguments after the program name in Arguments(), then starts the environment.
void EnvironmentStart(int argc, char** argv);
// Writes the settings back, logs the end of the run and forgets the file names.
void EnvironmentStop();

// The folder of IniFileName, ending in "/".
Text& IniFolder();

// The files of the run itself, the settings file and the log, by their full paths (those not
// known yet are left out). A command that writes a file the user names refuses these.
std::vector<Text> FilesInUse();

// "--debug", "-install", "-ip" and "--user", compared exactly against every argument; a value
// switch takes the next argument (empty when it is the last) without skipping it. Sets the log
// flags and the overrides; true when "-install" was given.
bool ReadSwitches(const std::vector<Text>& arguments);

// Returns every process-wide state of ls_reg to that of a new process. The log (common) has
// its own ResetLogForTesting.
void ResetEnvironmentForTesting();

}  // namespace lat

#endif  // LAT_LS_REG_ENVIRONMENT_H_

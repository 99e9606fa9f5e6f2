// Facts of the running process that the runtime environment and the engine record.
#ifndef LAT_LS_REG_PLATFORM_H_
#define LAT_LS_REG_PLATFORM_H_

#include <sys/types.h>
#include <optional>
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

// The database a run is started on: the first argument, else "lattisan.pdb" (in the working
// directory).
Text DatabaseArgument();

// The value of an environment variable; empty when it is not set.
Text EnvironmentValue(const char* name);

#ifndef _WIN32
// The user the process runs as, whose files it may take for its own. Tests may pretend to be
// another user, so that a file of theirs is a stranger's.
uid_t RunningUserId();
void SetRunningUserIdForTesting(std::optional<uid_t> id);
#endif

// A program that writes nothing but its output sets this before start-up: no folder is made,
// no settings file written and no temporary file deleted. Only its log may be written.
void SetWritesNothing(bool writes_nothing);
bool WritesNothing();

// The command line as the system's texts, argv[0] included, for a program's main: Windows hands
// main its arguments in the code page of the moment, so there they are read anew as UTF-16.
class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv);
  ProgramArguments(const ProgramArguments&) = delete;
  ProgramArguments& operator=(const ProgramArguments&) = delete;

  int count() const { return static_cast<int>(texts_.size()); }
  char** values() { return pointers_.data(); }  // ends in a null pointer, as argv does

 private:
  void PointAtTexts();  // pointers_ at texts_, then the null pointer

  std::vector<Text> texts_;
  std::vector<char*> pointers_;
};

// Standard output and error carry the bytes as written (Windows would put a CR before every
// LF), and a console shows them as UTF-8.
void PrepareStandardStreams();

// Forgets the arguments, the pretended program path and user, and the write rule.
void ResetPlatformForTesting();

}  // namespace lat

#endif  // LAT_LS_REG_PLATFORM_H_

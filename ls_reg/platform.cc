#include "ls_reg/platform.h"

#include <unistd.h>
#include <cstdlib>

#include "ls_reg/platform_parts.h"

namespace lat {
namespace {

struct ProcessFacts {
  std::optional<uid_t> user_id;  // set by tests only
};

ProcessFacts& Facts() {
  static ProcessFacts facts;
  return facts;
}

}  // namespace

Text SystemProgramFilePath() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? FromPlatform(std::string_view(buffer, static_cast<size_t>(n))) : Text();
}

Text EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? FromPlatform(value) : Text();
}

uid_t RunningUserId() {
  return Facts().user_id.value_or(::geteuid());
}

void SetRunningUserIdForTesting(std::optional<uid_t> id) {
  Facts().user_id = id;
}

ProgramArguments::ProgramArguments(int argc, char** argv) : texts_(argv, argv + argc) {
  PointAtTexts();
}

void PrepareStandardStreams() {}

void ResetSystemPlatformForTesting() {
  Facts() = ProcessFacts{};
}

}  // namespace lat

#include "ls_reg/platform.h"

#include <unistd.h>
#include <cstdlib>

namespace lat {
namespace {

struct ProcessFacts {
  Text program_path;  // set by tests only
  std::vector<Text> arguments;
};

ProcessFacts& Facts() {
  static ProcessFacts facts;
  return facts;
}

}  // namespace

Text ProgramFilePath() {
  if (!Facts().program_path.empty()) return Facts().program_path;
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? Text(buffer, static_cast<size_t>(n)) : Text();
}

void SetProgramFilePathForTesting(std::string_view path) {
  Facts().program_path = Text(path);
}

std::vector<Text>& Arguments() {
  return Facts().arguments;
}

Text EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? Text(value) : Text();
}

void ResetPlatformForTesting() {
  Facts() = ProcessFacts{};
}

}  // namespace lat

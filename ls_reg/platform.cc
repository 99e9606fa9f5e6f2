#include "ls_reg/platform.h"

#include <unistd.h>
#include <cstdlib>

namespace lat {
namespace {

struct ProcessFacts {
  Text program_path;  // set by tests only
  std::vector<Text> arguments;
  std::optional<uid_t> user_id;  // set by tests only
  bool writes_nothing = false;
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
  return n > 0 ? FromPlatform(std::string_view(buffer, static_cast<size_t>(n))) : Text();
}

void SetProgramFilePathForTesting(std::string_view path) {
  Facts().program_path = Text(path);
}

std::vector<Text>& Arguments() {
  return Facts().arguments;
}

Text DatabaseArgument() {
  return Arguments().empty() ? Text("lattisan.pdb") : Arguments().front();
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

void SetWritesNothing(bool writes_nothing) {
  Facts().writes_nothing = writes_nothing;
}

bool WritesNothing() {
  return Facts().writes_nothing;
}

ProgramArguments::ProgramArguments(int argc, char** argv) : texts_(argv, argv + argc) {
  for (Text& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

void PrepareStandardStreams() {}

void ResetPlatformForTesting() {
  Facts() = ProcessFacts{};
}

}  // namespace lat

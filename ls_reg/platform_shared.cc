// What the process facts of both platforms share: the program path tests set, the arguments,
// whether the program writes nothing, and argv's pointers into the texts.
#include "ls_reg/platform.h"
#include "ls_reg/platform_parts.h"

namespace lat {
namespace {

struct SharedFacts {
  Text program_path;  // set by tests only
  std::vector<Text> arguments;
  bool writes_nothing = false;
};

SharedFacts& Facts() {
  static SharedFacts facts;
  return facts;
}

}  // namespace

Text ProgramFilePath() {
  if (!Facts().program_path.empty()) return Facts().program_path;
  return SystemProgramFilePath();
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

void SetWritesNothing(bool writes_nothing) {
  Facts().writes_nothing = writes_nothing;
}

bool WritesNothing() {
  return Facts().writes_nothing;
}

void ProgramArguments::PointAtTexts() {
  for (Text& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

void ResetPlatformForTesting() {
  Facts() = SharedFacts{};
  ResetSystemPlatformForTesting();
}

}  // namespace lat

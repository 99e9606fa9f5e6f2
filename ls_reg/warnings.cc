#include "ls_reg/warnings.h"

#include "common/textfil.h"

namespace lat {
namespace {

struct Warnings {
  std::vector<Text> texts;
  size_t logged = 0;  // texts[0, logged) are in the log, or there was none for them
};

Warnings& State() {
  static Warnings warnings;
  return warnings;
}

}  // namespace

void WarnUser(std::string_view text) {
  State().texts.emplace_back(text);
  if (!LogFileName().empty()) LogWaitingWarnings();
}

const std::vector<Text>& UserWarnings() {
  return State().texts;
}

Text UserWarningsLine() {
  Text line;
  for (const Text& text : State().texts) line += (line.empty() ? "" : "  ") + text;
  return line;
}

void TellUserWarnings(std::ostream& out, std::string_view program) {
  for (const Text& text : State().texts) out << program << ": " << ToUtf8(text, true) << "\n";
}

void LogWaitingWarnings() {
  Warnings& state = State();
  for (; state.logged < state.texts.size(); ++state.logged) {
    WriteLog("ADVARSEL: " + state.texts[state.logged]);
  }
}

void ForgetUserWarnings() {
  State() = Warnings{};
}

}  // namespace lat

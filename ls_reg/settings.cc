#include "ls_reg/settings.h"

#include <charconv>
#include <string>

#include "common/textfil.h"
#include "ls_reg/ini_file.h"
#include "ls_reg/paths.h"
#include "ls_reg/platform.h"
#include "ls_reg/replace_file.h"
#include "ls_reg/settings_file.h"
#include "ls_reg/warnings.h"

namespace lat {
namespace {

constexpr size_t kSectionLength = 63;
constexpr size_t kTextLength = 255;  // names and values

struct SettingsState {
  Text file_name = "KORVELLA.INI";
  IniFile ini;
  bool loaded = false;
  bool whole = false;  // read to its end: only then may it be written back
  SettingsOrigin origin = SettingsOrigin::kPerUser;
  std::string saved;  // the settings as the file holds them, written out
  Text section = "STANDARD";
  int32_t open_fault = 0;
};

SettingsState& State() {
  static SettingsState state;
  return state;
}

std::optional<Text> Lookup(std::string_view key) {
  return State().ini.Find(State().section, Cut(key, kTextLength));
}

}  // namespace

Text& IniFileName() {
  return State().file_name;
}

void LoadSettings(SettingsOrigin origin) {
  SettingsState& state = State();
  SettingsFileText file = ReadSettingsFile(state.file_name, origin, state.open_fault);
  state.whole = file.refusal.empty();
  state.ini = IniFile::Parse(state.whole ? file.bytes : std::string());
  state.saved = state.ini.Serialize();
  state.origin = origin;
  state.loaded = true;
  if (!state.whole) {
    WarnUser("innstillingsfilen " + state.file_name + " kan ikke leses (" + file.refusal +
             ") og blir ikke lagret.");
  }
}

bool SettingsReadWhole() {
  return State().whole;
}

SettingsOrigin LoadedSettingsOrigin() {
  return State().origin;
}

void ReleaseSettings() {
  State().ini = IniFile();
  State().loaded = false;
  State().whole = false;
}

bool SaveSettings() {
  SettingsState& state = State();
  const Text& name = state.file_name;
  if (!state.loaded || !state.whole || state.origin == SettingsOrigin::kAnotherUser ||
      WritesNothing() || IsMarkedReadOnly(name)) {
    return true;
  }
  std::string data = state.ini.Serialize();
  if (data == state.saved) return true;
  int32_t code = ReplaceFile(name, data);
  if (code == 0) {
    state.saved = std::move(data);
    return true;
  }
  WriteLog("FEIL: kan ikke lagre filen " + name + " (" + Dec(code) + ")");
  return false;
}

void SetSettingsOpenFaultForTesting(int32_t error_number) {
  State().open_fault = error_number;
}

void SelectSection(std::string_view name) {
  State().section = Cut(name, kSectionLength);
}

void ResetSection() {
  State().section = "STANDARD";
}

const Text& CurrentSection() {
  return State().section;
}

bool IniReadBool(std::string_view key) {
  return IniReadInteger(key) != 0;
}

Text IniReadString(std::string_view key) {
  return Cut(Lookup(key).value_or(""), kTextLength);
}

int32_t IniReadInteger(std::string_view key) {
  Text value = Lookup(key).value_or("");
  const char* begin = value.data();
  if (!value.empty() && value[0] == '+' && value.substr(1, 1) != "-") ++begin;
  int32_t number = 0;
  auto [end, error] = std::from_chars(begin, value.data() + value.size(), number);
  bool whole = error == std::errc() && end == value.data() + value.size();
  return whole ? number : 0;
}

void IniWriteString(std::string_view key, std::string_view value) {
  State().ini.Set(State().section, Cut(key, kTextLength), Cut(value, kTextLength));
}

void ResetSettingsForTesting() {
  State() = SettingsState{};
  SetReplaceWriteFaultForTesting(0);
}

}  // namespace lat

#include "ls_reg/settings.h"

#include <unistd.h>
#include <charconv>
#include <fstream>
#include <sstream>

#include "common/textfil.h"
#include "ls_reg/ini_file.h"
#include "ls_reg/paths.h"
#include "ls_reg/replace_file.h"

namespace lat {
namespace {

constexpr size_t kSectionLength = 63;
constexpr size_t kTextLength = 255;  // names and values

struct SettingsState {
  Text file_name = "KORVELLA.INI";
  IniFile ini;
  bool loaded = false;
  Text section = "STANDARD";
  std::function<bool(const Text&)> may_write;
};

SettingsState& State() {
  static SettingsState state;
  return state;
}

bool MayWrite(const Text& path) {
  if (State().may_write) return State().may_write(path);
  return ::access(path.c_str(), W_OK) == 0;
}

std::optional<Text> Lookup(std::string_view key) {
  return State().ini.Find(State().section, Cut(key, kTextLength));
}

}  // namespace

Text& IniFileName() {
  return State().file_name;
}

void LoadSettings() {
  std::ifstream in(State().file_name, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  State().ini = IniFile::Parse(text.str());
  State().loaded = true;
}

void ReleaseSettings() {
  State().ini = IniFile();
  State().loaded = false;
}

bool SaveSettings() {
  const Text& name = State().file_name;
  if (!State().loaded || IsMarkedReadOnly(name)) return true;
  int32_t code = ReplaceFile(name, State().ini.Serialize());
  if (code == 0) return true;
  WriteLog("FEIL: kan ikke lagre filen " + name + " (" + Dec(code) + ")");
  return false;
}

bool IsMarkedReadOnly(std::string_view path) {
  Text name(path);
  return PathExists(name) && !MayWrite(name);
}

void SetWriteAccessForTesting(std::function<bool(const Text& path)> may_write) {
  State().may_write = std::move(may_write);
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

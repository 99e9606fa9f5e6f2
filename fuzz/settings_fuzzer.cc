// Any bytes as the settings file: loaded, every kind of key read (the system's own and every
// key the file names), some keys written, written back and loaded again. A write-back must keep
// every value as it was read, and a second write-back must change nothing.
//
// The file lives in a folder of this process in memory (/dev/shm where there is one).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/text.h"
#include "common/textfil.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/process_folder.h"
#include "ls_reg/settings.h"

namespace lat {
namespace {

constexpr size_t kMaxNames = 6;  // of each kind taken from one input

struct Names {
  std::vector<Text> sections{"STANDARD", "FOLDERS", "LATTISAN-SERVER"};
  std::vector<Text> keys{"LogToFile",    "VerboseLogging",     "ClearLogFileOnStartup",
                         "FulltNavn",    "Firma_Navn",         "ReadOnlyDatabase",
                         "CreateBackup", "AutoCreateDatabase", "AutoCreateRecords",
                         "Temp_folder",  "Log_folder",         "Data_folder"};
};

std::string_view Trimmed(std::string_view s) {
  const size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

// The sections and keys the file itself names, so that reads also meet what is there.
Names NamesOf(std::string_view text) {
  Names names;
  size_t sections = 0, keys = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t close = line.find(']');
    if (!line.empty() && line[0] == '[' && close != std::string_view::npos) {
      if (sections++ < kMaxNames) names.sections.emplace_back(Trimmed(line.substr(1, close - 1)));
    } else if (line.empty() || line[0] == ';' || line[0] == '#') {
      continue;  // a comment names no key
    } else if (size_t eq = line.find('='); eq != std::string_view::npos) {
      if (keys++ < kMaxNames) names.keys.emplace_back(Trimmed(line.substr(0, eq)));
    }
  }
  return names;
}

using Reading = std::tuple<bool, int32_t, Text>;
using Readings = std::map<std::pair<Text, Text>, Reading>;

Readings ReadAll(const Names& names) {
  Readings all;
  for (const Text& section : names.sections) {
    SelectSection(section);
    for (const Text& key : names.keys) {
      all[{CurrentSection(), key}] = {IniReadBool(key), IniReadInteger(key), IniReadString(key)};
    }
  }
  ResetSection();
  return all;
}

// A value that reads back as written: one line of at most 255 characters, no blanks around it.
Text ValueFrom(std::string_view text) {
  Text value;
  for (char c : text.substr(0, 300)) {
    if (c != '\r' && c != '\n') value += c;
  }
  return Text(Trimmed(Cut(value, 255)));
}

void WriteSome(const Names& names, std::string_view text) {
  const Text value = ValueFrom(text);
  SelectSection("FOLDERS");
  IniWriteString("Temp_folder", value);
  fuzz::Check(IniReadString("Temp_folder") == value, "a written value reads back");
  ResetSection();
  IniWriteString(names.keys.back(), "1");
  fuzz::Check(IniReadInteger(names.keys.back()) == 1 || names.keys.back().empty(),
              "a written number reads back");
}

std::string Contents(const Text& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace
}  // namespace lat

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lat;
  static const fuzz::ProcessFolder folder("settings");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Text path = folder.File("KORVELLA.INI");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  ResetSettingsForTesting();
  ResetLogForTesting();
  IniFileName() = path;
  LoadSettings();
  const Names names = NamesOf(text);
  WriteSome(names, text);
  const Readings before = ReadAll(names);
  fuzz::Check(SaveSettings(), "the settings are written back");
  const std::string written = Contents(path);
  LoadSettings();
  fuzz::Check(ReadAll(names) == before, "a write-back keeps every value");
  fuzz::Check(SaveSettings() && Contents(path) == written, "a second write-back changes nothing");
  ReleaseSettings();
  return 0;
}

#include "ls_reg/ini_file.h"

namespace lat {
namespace {

std::string_view Trim(std::string_view s) {
  size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = s.find_last_not_of(" \t");
  return s.substr(begin, end - begin + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

// The name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view line) {
  std::string_view t = Trim(line);
  size_t close = t.find(']');
  if (t.empty() || t.front() != '[' || close == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
  std::string_view t = Trim(line);
  return !t.empty() && (t.front() == ';' || t.front() == '#');
}

// Where the "=" of a "key=value" line is; npos for every other line.
size_t EqualsOf(std::string_view line) {
  if (IsComment(line) || SectionName(line)) return std::string_view::npos;
  size_t eq = line.find('=');
  if (eq == std::string_view::npos || Trim(line.substr(0, eq)).empty()) {
    return std::string_view::npos;
  }
  return eq;
}

bool IsEntryOf(std::string_view line, std::string_view key) {
  size_t eq = EqualsOf(line);
  return eq != std::string_view::npos && SameName(Trim(line.substr(0, eq)), key);
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  size_t first_end = text.find('\n');
  if (first_end != std::string_view::npos && (first_end == 0 || text[first_end - 1] != '\r')) {
    ini.line_end_ = "\n";
  }
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Every CR at the end is line-end debris: one kept would turn into the line end of the
    // next write-back, and the value read would change with each save.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto name = SectionName(line)) ini.sections_.push_back(Section{Text(*name), {}});
    ini.sections_.back().lines.emplace_back(line);
  }
  return ini;
}

std::string IniFile::Serialize() const {
  std::string out;
  for (const Section& section : sections_) {
    for (const Text& line : section.lines) out += line + line_end_;
  }
  return out;
}

size_t IniFile::IndexOf(std::string_view name) const {
  for (size_t i = 1; i < sections_.size(); ++i) {
    if (SameName(sections_[i].name, name)) return i;
  }
  return 0;
}

IniFile::Section& IniFile::SectionFor(std::string_view name) {
  if (size_t i = IndexOf(name)) return sections_[i];
  sections_.push_back(Section{Text(name), {"[" + Text(name) + "]"}});
  return sections_.back();
}

std::optional<Text> IniFile::Find(std::string_view section, std::string_view key) const {
  size_t i = IndexOf(section);
  if (i == 0) return std::nullopt;
  for (const Text& line : sections_[i].lines) {
    if (IsEntryOf(line, key)) return Text(Trim(std::string_view(line).substr(EqualsOf(line) + 1)));
  }
  return std::nullopt;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  Section& target = SectionFor(section);
  size_t last_entry = 0;  // the header line
  for (size_t i = 0; i < target.lines.size(); ++i) {
    Text& line = target.lines[i];
    if (IsEntryOf(line, key)) {
      line = line.substr(0, EqualsOf(line) + 1) + Text(value);
      return;
    }
    if (EqualsOf(line) != std::string_view::npos) last_entry = i;
  }
  target.lines.insert(target.lines.begin() + static_cast<long>(last_entry) + 1,
                      Text(key) + "=" + Text(value));
}

}  // namespace lat

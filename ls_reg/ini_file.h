// An INI text held in memory line by line, so that a write-back keeps every comment, blank and
// unknown line as it was. Section and key names match without regard to case.
#ifndef LAT_LS_REG_INI_FILE_H_
#define LAT_LS_REG_INI_FILE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace lat {

class IniFile {
 public:
  IniFile() = default;
  // Lines may end in CR LF or LF; the first line end found is the one written back.
  static IniFile Parse(std::string_view text);
  std::string Serialize() const;

  // The value with the blanks around it removed; empty when the key is absent.
  std::optional<Text> Find(std::string_view section, std::string_view key) const;
  // Replaces the first entry of the key, or adds one at the end of the section (the section
  // at the end of the file).
  void Set(std::string_view section, std::string_view key, std::string_view value);

 private:
  struct Section {
    Text name;                // empty for the lines before the first section
    std::vector<Text> lines;  // the header line first, when there is one
  };

  // The index of the first section of that name; 0 (the lines before any section) when none.
  size_t IndexOf(std::string_view name) const;
  Section& SectionFor(std::string_view name);

  std::vector<Section> sections_{Section{}};
  const char* line_end_ = "\r\n";
};

}  // namespace lat

#endif  // LAT_LS_REG_INI_FILE_H_

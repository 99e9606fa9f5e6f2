// The widths the user gave the columns of each definition, kept in the settings so that the
// next run shows them so again.
#ifndef LAT_VIEWER_FORM_COLUMN_WIDTHS_H_
#define LAT_VIEWER_FORM_COLUMN_WIDTHS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "viewer/painter.h"

namespace lat {

constexpr int32_t kMaxColumnWidth = 255;  // characters

// The settings' key of a definition's widths in [LATVIEW]; empty for a name no key can hold
// (a control byte, "=", a bracket, or none at all).
Text ColumnWidthsKey(std::string_view definition);

class SavedColumnWidths : public ColumnWidths {
 public:
  // Read from the settings the first time a definition is asked for.
  int32_t WidthOf(std::string_view definition, int32_t index) const override;
  // In memory; 0 gives the entry its stored width again.
  void Set(std::string_view definition, int32_t index, int32_t width);
  // The definition's widths into the settings.
  void Save(std::string_view definition) const;

 private:
  std::vector<int32_t>& Of(std::string_view definition) const;

  mutable std::map<Text, std::vector<int32_t>, std::less<>> widths_;
};

}  // namespace lat

#endif  // LAT_VIEWER_FORM_COLUMN_WIDTHS_H_

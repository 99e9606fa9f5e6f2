#include "viewer/form/column_widths.h"

#include <algorithm>

#include "ls_reg/settings.h"
#include "viewer/form/recent_files.h"

namespace lat {
namespace {

constexpr size_t kMaxEntries = 255;

// "12,0,30": the widths by entry, 0 for the stored one. Anything else in the list ends it.
std::vector<int32_t> ParsedWidths(std::string_view text) {
  std::vector<int32_t> widths;
  while (!text.empty() && widths.size() < kMaxEntries) {
    const size_t comma = std::min(text.find(','), text.size());
    const std::string_view part = text.substr(0, comma);
    if (part.empty() || part.size() > 3 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      break;
    }
    widths.push_back(std::min(std::stoi(Text(part)), kMaxColumnWidth));
    text.remove_prefix(std::min(comma + 1, text.size()));
  }
  return widths;
}

}  // namespace

Text ColumnWidthsKey(std::string_view definition) {
  const bool usable =
      !definition.empty() && std::none_of(definition.begin(), definition.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f || c == '=' || c == '[' || c == ']';
      });
  return usable ? W("Kolonner ") + Text(definition) : Text();
}

std::vector<int32_t>& SavedColumnWidths::Of(std::string_view definition) const {
  auto found = widths_.find(definition);
  if (found != widths_.end()) return found->second;
  std::vector<int32_t> widths;
  if (const Text key = ColumnWidthsKey(definition); !key.empty()) {
    InViewerSection([&] { widths = ParsedWidths(IniReadString(key)); });
  }
  return widths_.emplace(Text(definition), std::move(widths)).first->second;
}

int32_t SavedColumnWidths::WidthOf(std::string_view definition, int32_t index) const {
  const std::vector<int32_t>& widths = Of(definition);
  return index >= 0 && static_cast<size_t>(index) < widths.size() ? widths[index] : 0;
}

void SavedColumnWidths::Set(std::string_view definition, int32_t index, int32_t width) {
  if (index < 0 || static_cast<size_t>(index) >= kMaxEntries) return;
  std::vector<int32_t>& widths = Of(definition);
  if (widths.size() <= static_cast<size_t>(index)) widths.resize(index + 1, 0);
  widths[index] = std::clamp(width, 0, kMaxColumnWidth);
}

void SavedColumnWidths::Save(std::string_view definition) const {
  const Text key = ColumnWidthsKey(definition);
  if (key.empty()) return;
  Text value;
  for (const int32_t width : Of(definition)) value += (value.empty() ? "" : ",") + Dec(width);
  InViewerSection([&] { IniWriteString(key, value); });
}

}  // namespace lat

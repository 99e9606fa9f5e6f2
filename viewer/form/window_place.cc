#include "viewer/form/window_place.h"

#include <algorithm>
#include <string_view>

#include "common/text.h"
#include "ls_reg/settings.h"
#include "viewer/form/recent_files.h"

namespace lat {
namespace {

constexpr std::string_view kPlaceKey = "Vindu";
constexpr std::string_view kTextSizeKey = "Tekst";
constexpr std::string_view kDetailsKey = "Detaljer";
constexpr int32_t kSmallest = 100;
constexpr int32_t kFarthest = 1 << 20;  // no screen reaches past this

// "-12" or "640": false for anything else, or beyond kFarthest.
bool ParsedInteger(std::string_view text, int32_t* value) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 7) return false;
  int32_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number > kFarthest) return false;
  *value = negative ? -number : number;
  return true;
}

}  // namespace

std::optional<Rect> SavedWindowPlace() {
  const Text kept = InViewerSection([] { return IniReadString(kPlaceKey); });
  int32_t parts[4];
  std::string_view rest = kept;
  for (int32_t& part : parts) {
    const size_t comma = std::min(rest.find(','), rest.size());
    if (!ParsedInteger(rest.substr(0, comma), &part)) return std::nullopt;
    rest.remove_prefix(std::min(comma + 1, rest.size()));
  }
  if (!rest.empty() || parts[2] < kSmallest || parts[3] < kSmallest) return std::nullopt;
  return Rect{parts[0], parts[1], parts[0] + parts[2], parts[1] + parts[3]};
}

void RememberWindowPlace(const Rect& frame) {
  const Text place = Dec(frame.Left) + "," + Dec(frame.Top) + "," + Dec(frame.Right - frame.Left) +
                     "," + Dec(frame.Bottom - frame.Top);
  InViewerSection([&] { IniWriteString(kPlaceKey, place); });
}

Rect PlaceOnScreen(const Rect& frame, const Rect& screen) {
  const int32_t width = std::min(frame.Right - frame.Left, screen.Right - screen.Left);
  const int32_t height = std::min(frame.Bottom - frame.Top, screen.Bottom - screen.Top);
  const int32_t left = std::clamp(frame.Left, screen.Left, screen.Right - width);
  const int32_t top = std::clamp(frame.Top, screen.Top, screen.Bottom - height);
  return {left, top, left + width, top + height};
}

int32_t SavedTextSize() {
  int32_t pixels = 0;
  const Text kept = InViewerSection([] { return IniReadString(kTextSizeKey); });
  return ParsedInteger(kept, &pixels) ? pixels : 0;
}

void RememberTextSize(int32_t pixels) {
  InViewerSection([&] { IniWriteString(kTextSizeKey, Dec(pixels)); });
}

bool SavedDetailsShown() {
  return InViewerSection([] { return IniReadBool(kDetailsKey); });
}

void RememberDetailsShown(bool shown) {
  InViewerSection([&] { IniWriteString(kDetailsKey, shown ? "1" : "0"); });
}

}  // namespace lat

// The databases the window opened last, newest first, kept in the settings file so that the
// next run offers them again.
#ifndef LAT_VIEWER_FORM_RECENT_FILES_H_
#define LAT_VIEWER_FORM_RECENT_FILES_H_

#include <string_view>
#include <type_traits>
#include <vector>

#include "common/text.h"
#include "ls_reg/settings.h"

namespace lat {

// Section "LATVIEW", keys "Fil1" (the newest) to "Fil8".
inline constexpr std::string_view kRecentSection = "LATVIEW";
inline constexpr int kMaxRecentFiles = 8;

// Runs action in the viewer's section and selects again the section that was current; its
// result.
template <typename Action>
auto InViewerSection(Action&& action) {
  const Text before = CurrentSection();
  SelectSection(kRecentSection);
  if constexpr (std::is_void_v<decltype(action())>) {
    action();
    SelectSection(before);
  } else {
    auto result = action();
    SelectSection(before);
    return result;
  }
}

// The names of the settings that are still files, each once, at most kMaxRecentFiles. A value
// with a control byte, or longer than a file name can be, is no name the window wrote: it is
// passed over.
std::vector<Text> ReadRecentFiles();
// Puts file first, as an absolute name, and writes the list back without the files that are
// gone.
void RememberRecentFile(const Text& file);

// How names are read: POSIX's, where only "/" begins an absolute name, or Windows's, where a
// drive ("C:\", "Z:/", even a bare "C:") and a share ("\\server\share") do too and "\" parts
// folders as well.
enum class NameRules { kPosix, kWindows };
inline constexpr NameRules kPlatformNames =
#ifdef _WIN32
    NameRules::kWindows;
#else
    NameRules::kPosix;
#endif
// name as an absolute name: as it is when it is one, else behind folder (an absolute name
// itself) with the separator of the rules.
Text AbsoluteName(const Text& name, const Text& folder, NameRules rules);

}  // namespace lat

#endif  // LAT_VIEWER_FORM_RECENT_FILES_H_

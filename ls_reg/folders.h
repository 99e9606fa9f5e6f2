// The per-user folder tree: every folder is found by a short name through korvellapath, which
// takes it from the settings section "FOLDERS" or from a default below PerUserBase.
#ifndef LAT_LS_REG_FOLDERS_H_
#define LAT_LS_REG_FOLDERS_H_

#include <array>
#include <optional>
#include <string_view>

#include "common/text.h"

namespace lat {

// $APPDATA, else $XDG_CONFIG_HOME, else $HOME/.config (the first that is not empty), without a
// trailing "/". Empty only when all three are.
Text AppDataFolder();
// AppDataFolder + "/Korvella/", computed anew at every use.
Text PerUserBase();

// The real path a folder would have once made: its nearest existing ancestor with every link
// resolved, then the missing part as written. None when the missing part holds "." or "..",
// since its place is then a matter of which links are made first.
std::optional<Text> RealPathToBe(std::string_view path);
// True when the path, by RealPathToBe, is PerUserBase's or inside it.
bool InsidePerUserBase(std::string_view path);

// The folder of a short name, ending in "/". A short name may hold "\" ("export\html"): the key
// keeps it as written, the path has "/" in its place. Creates a missing folder that lies inside
// PerUserBase by its real path (never "bin"), records it and writes the settings back. "" gives
// PerUserBase.
Text korvellapath(std::string_view short_name);
// Records the path under "FOLDERS" in memory only.
void SetFolder(std::string_view short_name, std::string_view path);
// Creates one folder whose parent exists and logs the outcome; an existing one is a failure.
void mkdirsafe(std::string_view path);

Text ProgramFolder();  // the "bin" folder: that of the running program
void MakeFolderTree();
// The recorded log folder when it is there and inside PerUserBase by its real path; else the
// per-user default, created, with a warning when the recorded one lies elsewhere.
Text LogFolder();
Text MakeLogFileName();  // sets LogFileName and returns it

// The short names of the tree, in the order they are created.
// clang-format off
inline constexpr std::array<const char*, 24> kFolderTree = {
    "archive", "backup", "data", "data\\lattisan", "data\\norda", "data\\vx7", "data\\docs",
    "data\\bql", "etc", "export", "export\\xml", "export\\pdf", "export\\csv", "export\\html",
    "export\\html\\varer", "import", "images", "spool", "tmp", "xml", "log", "maler",
    "maler\\docs", "maler\\vx7"};
// clang-format on

}  // namespace lat

#endif  // LAT_LS_REG_FOLDERS_H_

// Path texts and folder operations. Paths use the platform's separator ("/", on Windows "\\");
// a folder path ends in exactly one separator.
#ifndef LAT_LS_REG_PATHS_H_
#define LAT_LS_REG_PATHS_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/text.h"

namespace lat {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// A path written with "/" as one with the platform's separator.
Text NativePath(std::string_view path);

// The path with one separator at its end; an empty path stays empty.
Text WithSeparator(std::string_view path);
// The folder part of a path, ending in a separator; empty when the path has none.
Text FolderPart(std::string_view path);
// The last component of a path.
Text FileNamePart(std::string_view path);
// The file name with its extension (from its last ".") replaced; appended when it has none.
Text ChangeExtension(std::string_view file_name, std::string_view extension);
// An absolute path with "." and ".." resolved as text; links are not followed.
Text ExpandPath(std::string_view path);

// Both follow links, as a folder or file reached through one is still there to use.
bool FolderExists(std::string_view path);
bool PathExists(std::string_view path);

// One level; 0 or the platform's error number.
int32_t MakeFolder(std::string_view path);
// With every missing parent; true when the folder exists afterwards.
bool ForceFolders(std::string_view path);

// The path of what is there with every link and ".." resolved; none when nothing is.
std::optional<Text> RealPath(std::string_view path);
// The same for a folder; none when the path leads to no folder.
std::optional<Text> RealFolder(std::string_view path);

// True for a link, whether or not what it points to is there.
bool IsLink(std::string_view path);
// A regular file of the running user's, reached without a link: one a user's own program may
// take its settings from.
bool IsOwnRegularFile(std::string_view path);
// A regular file reached without a link that the process can open for reading, whoever owns it.
bool IsReadableRegularFile(std::string_view path);

}  // namespace lat

#endif  // LAT_LS_REG_PATHS_H_

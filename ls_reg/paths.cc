#include "ls_reg/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "ls_reg/platform.h"

namespace lat {

namespace fs = std::filesystem;

Text NativePath(std::string_view path) {
  return Text(path);
}

Text WithSeparator(std::string_view path) {
  Text out(path);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

Text FolderPart(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? Text() : Text(path.substr(0, slash + 1));
}

Text FileNamePart(std::string_view path) {
  size_t slash = path.rfind('/');
  return Text(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

Text ChangeExtension(std::string_view file_name, std::string_view extension) {
  size_t dot = file_name.rfind('.');
  return Text(file_name.substr(0, dot)) + Text(extension);
}

Text ExpandPath(std::string_view path) {
  if (path.empty()) return Text();
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(ToPlatform(path)), ec);
  if (ec) return Text(path);
  return FromPlatform(absolute.lexically_normal().string());
}

bool FolderExists(std::string_view path) {
  struct stat st {};
  return ::stat(ToPlatform(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(std::string_view path) {
  struct stat st {};
  return ::stat(ToPlatform(path).c_str(), &st) == 0;
}

int32_t MakeFolder(std::string_view path) {
  return ::mkdir(ToPlatform(path).c_str(), 0777) == 0 ? 0 : errno;
}

bool ForceFolders(std::string_view path) {
  std::error_code ec;
  fs::create_directories(fs::path(ToPlatform(path)), ec);
  return FolderExists(path);
}

std::optional<Text> RealPath(std::string_view path) {
  char resolved[PATH_MAX];
  if (path.empty() || !::realpath(ToPlatform(path).c_str(), resolved)) return std::nullopt;
  return FromPlatform(resolved);
}

bool IsLink(std::string_view path) {
  struct stat st {};
  return ::lstat(ToPlatform(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsOwnRegularFile(std::string_view path) {
  struct stat st {};
  return ::lstat(ToPlatform(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         st.st_uid == RunningUserId();
}

// Opened without waiting, so that a FIFO put there is never waited on.
bool IsReadableRegularFile(std::string_view path) {
  int fd = ::open(ToPlatform(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

}  // namespace lat

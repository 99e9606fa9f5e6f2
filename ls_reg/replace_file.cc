#include "ls_reg/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "ls_reg/paths.h"

namespace lat {
namespace {

int32_t& WriteFault() {
  static int32_t fault = 0;
  return fault;
}

int32_t WriteAll(int fd, std::string_view data) {
  if (WriteFault() != 0) return WriteFault();
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Mode and owner of the old file, so that replacing it changes neither. Anything but a regular
// file at the name (a link left to be replaced) gives its mode to nothing.
int32_t TakeOver(int fd, const Text& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return ::fchmod(fd, NewFileMode()) == 0 ? 0 : errno;
  }
  // A user who may not give the file away keeps it as their own; that is no failure.
  [[maybe_unused]] int ignored = ::fchown(fd, st.st_uid, st.st_gid);
  return ::fchmod(fd, st.st_mode & 07777) == 0 ? 0 : errno;
}

int32_t WriteAndClose(int fd, const Text& target, std::string_view data) {
  int32_t code = WriteAll(fd, data);
  if (code == 0) code = TakeOver(fd, target);
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  if (::close(fd) != 0 && code == 0) code = errno;
  return code;
}

void SyncFolder(const Text& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int32_t ReplaceFile(const Text& path, std::string_view data) {
  // From here on the platform's bytes of the path.
  const Text target = ToPlatform(path);
  Text folder = FolderPart(target);
  Text temp = folder + "." + FileNamePart(target) + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return errno;
  int32_t code = WriteAndClose(fd, target, data);
  if (code == 0 && ::rename(temp.c_str(), target.c_str()) != 0) code = errno;
  if (code != 0) {
    ::unlink(temp.c_str());
    return code;
  }
  SyncFolder(folder);
  return 0;
}

void SetReplaceWriteFaultForTesting(int32_t error_number) {
  WriteFault() = error_number;
}

}  // namespace lat

#include "common/native_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "common/text.h"

namespace lat {

int32_t OpenNativeFile(std::string_view name, bool append, std::FILE** file) {
  *file = nullptr;
  int fd = ::open(
      ToPlatform(name).c_str(),
      O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : O_TRUNC),
      0666);
  if (fd < 0) return errno ? errno : EIO;
  struct stat st {};
  int32_t code = ::fstat(fd, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : EINVAL);
  if (code == 0) *file = ::fdopen(fd, append ? "ab" : "wb");
  if (code == 0 && *file == nullptr) code = errno ? errno : EIO;
  if (code != 0) ::close(fd);
  return code;
}

int32_t CloseNativeFile(std::FILE* file) {
  if (!file) return EBADF;
  return std::fclose(file) == 0 ? 0 : (errno ? errno : EIO);
}

void ClearStreamError() {
  errno = 0;
}

int32_t StreamError() {
  return errno ? errno : EIO;
}

std::filesystem::path PlatformPath(std::string_view name) {
  return std::filesystem::path(ToPlatform(name));
}

bool IsRegularFile(std::string_view name) {
  struct stat st {};
  return ::stat(ToPlatform(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace lat

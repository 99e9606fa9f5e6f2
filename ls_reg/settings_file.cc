#include "ls_reg/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "ls_reg/platform.h"

namespace lat {
namespace {

Text TooLarge() {
  return W("større enn ") + Dec(static_cast<int64_t>(kMaxSettingsBytes)) + " byte";
}

// At most kMaxSettingsBytes; a file that turns out longer is refused, not cut.
Text ReadBounded(int fd, std::string* bytes) {
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "feil " + Dec(errno);
    if (n == 0) return Text();
    if (bytes->size() + static_cast<size_t>(n) > kMaxSettingsBytes) return TooLarge();
    bytes->append(buffer, static_cast<size_t>(n));
  }
}

// Why an open file is not one to read settings from; empty when it is.
Text Refusal(const struct stat& st, SettingsOrigin origin) {
  if (!S_ISREG(st.st_mode)) return "ikke en vanlig fil";
  if (origin == SettingsOrigin::kWorkingDirectory && st.st_uid != RunningUserId()) {
    return "eid av en annen bruker";
  }
  if (st.st_size > static_cast<off_t>(kMaxSettingsBytes)) return TooLarge();
  return Text();
}

}  // namespace

// Opened without blocking, so that a FIFO or a device at the name never holds the program up.
SettingsFileText ReadSettingsFile(const Text& path, SettingsOrigin origin, int32_t open_fault) {
  SettingsFileText file;
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  if (origin != SettingsOrigin::kPerUser) flags |= O_NOFOLLOW;
  errno = open_fault;
  int fd = errno == 0 ? ::open(ToPlatform(path).c_str(), flags) : -1;
  if (fd < 0) {
    if (errno != ENOENT) file.refusal = errno == ELOOP ? "en symbolsk lenke" : "feil " + Dec(errno);
    return file;
  }
  struct stat st {};
  file.refusal = ::fstat(fd, &st) != 0 ? "feil " + Dec(errno) : Refusal(st, origin);
  if (file.refusal.empty()) file.refusal = ReadBounded(fd, &file.bytes);
  ::close(fd);
  return file;
}

bool IsMarkedReadOnly(std::string_view path) {
  struct stat st {};
  return ::stat(ToPlatform(path).c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

}  // namespace lat

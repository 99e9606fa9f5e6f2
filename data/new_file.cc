#include "data/new_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "data/output_file.h"

namespace lat {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The temporary files of the process, removed when a signal ends it (Ctrl+C, a terminal that
// closes, kill): an interrupted run leaves nothing behind. A slot's name is written before the
// slot is marked used, so that a handler never reads half a name.
struct Pending {
  char path[PATH_MAX];
  volatile sig_atomic_t used;
};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
Pending pending[4];
struct sigaction previous[std::size(kSignals)];

extern "C" void RemovePendingAndEnd(int signal) {
  for (Pending& p : pending) {
    if (p.used != 0) unlink(p.path);
  }
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] == signal) sigaction(signal, &previous[i], nullptr);
  }
  raise(signal);  // as the process would have ended without the handler
}

void InstallHandlers() {
  static const bool installed = [] {
    for (size_t i = 0; i < std::size(kSignals); ++i) {
      if (sigaction(kSignals[i], nullptr, &previous[i]) != 0) continue;
      if (previous[i].sa_handler == SIG_IGN) continue;  // nohup: ignored it stays
      struct sigaction action {};
      action.sa_handler = RemovePendingAndEnd;
      sigemptyset(&action.sa_mask);
      sigaction(kSignals[i], &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

// The slot that now holds path; -1 when none is free or the name is too long.
int Register(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  InstallHandlers();
  for (int slot = 0; slot < static_cast<int>(std::size(pending)); ++slot) {
    Pending& p = pending[slot];
    if (p.used != 0) continue;
    std::memcpy(p.path, path.c_str(), path.size() + 1);
    p.used = 1;
    return slot;
  }
  return -1;
}

void Unregister(int& slot) {
  if (slot >= 0) pending[slot].used = 0;
  slot = -1;
}

// Without replace, the name is given only where nothing stands: rename that refuses, or a
// hard link where the file system cannot do that.
int Rename(const std::string& from, const std::string& to, bool replace) {
  if (replace) return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  unlink(from.c_str());
  return 0;
}

}  // namespace

bool PathTaken(const Text& path) {
  struct stat info;
  return lstat(ToPlatform(path).c_str(), &info) == 0;
}

std::string NotReplaceable(const Text& path) {
  struct stat info;
  if (lstat(ToPlatform(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return {};
  return ToUtf8(NotAnOutputFile(path));  // a link is replaced, not followed
}

NewFile::NewFile(const Text& path, bool replace) : path_(ToPlatform(path)), replace_(replace) {}

NewFile::~NewFile() {
  Unregister(slot_);
  if (fd_ >= 0) close(fd_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool NewFile::Fail(int error_number) {
  return Fail(std::string(std::strerror(error_number)));
}

bool NewFile::Fail(std::string reason) {
  error_ = std::move(reason);
  Unregister(slot_);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  return false;
}

bool NewFile::Create() {
  std::string name = FolderOf(path_) + "/.lattisan-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  fd_ = mkostemp(buffer.data(), O_CLOEXEC);
  if (fd_ < 0) return Fail(errno);
  temporary_ = buffer.data();
  slot_ = Register(temporary_);
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd_, 0666 & ~mask) != 0) return Fail(errno);
  return true;
}

bool NewFile::Publish() {
  if (fd_ < 0) return false;
  // The writer opened the file by its name: it must still be the one made here.
  struct stat made;
  struct stat named;
  if (fstat(fd_, &made) != 0) return Fail(errno);
  if (lstat(temporary_.c_str(), &named) != 0) return Fail(errno);
  if (made.st_dev != named.st_dev || made.st_ino != named.st_ino) return Fail(EEXIST);
  if (fsync(fd_) != 0) return Fail(errno);
  // A device or FIFO at the name is the system's, not a file of the user's (/dev/null). A
  // regular file there hands its permissions on: a private file stays private.
  if (replace_) {
    if (std::string why = NotReplaceable(FromPlatform(path_)); !why.empty()) return Fail(why);
    struct stat old;
    if (lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        fchmod(fd_, old.st_mode & 0777) != 0) {
      return Fail(errno);
    }
  }
  if (const int error = Rename(temporary_, path_, replace_); error != 0) return Fail(error);
  Unregister(slot_);
  temporary_.clear();
  close(fd_);
  fd_ = -1;
  // The new name on disk too.
  const int folder = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

}  // namespace lat

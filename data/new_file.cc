#include "data/new_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <random>

#include "data/output_file.h"
#include "data/output_stream.h"
#include "data/pending_files.h"
#include "latapi/io_errors.h"

namespace lat {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
PendingFiles<char, PATH_MAX> pending;
struct sigaction previous[std::size(kSignals)];

extern "C" void RemovePendingAndEnd(int signal) {
  pending.RemoveAll([](const char* path) { unlink(path); });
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

// The signals of kSignals held back while it lives: the file and its slot come together.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kSignals) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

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

std::string NewFile::Refused() const {
  struct stat named;
  if (lstat(path_.c_str(), &named) != 0 || S_ISLNK(named.st_mode)) return {};
  int32_t kind = 0;
  if (S_ISDIR(named.st_mode)) {
    kind = kIsFolder;
  } else if (S_ISFIFO(named.st_mode)) {
    kind = kIsFifo;
  } else if (S_ISSOCK(named.st_mode)) {
    kind = kIsSocket;
  } else if (!S_ISREG(named.st_mode)) {
    kind = kIsDevice;
  }
  if (kind != 0) return ToUtf8(IoErrorTexts(kind), true);
  for (const auto& [name, reason] : protected_) {
    struct stat kept;
    if (stat(name.c_str(), &kept) == 0 && kept.st_dev == named.st_dev &&
        kept.st_ino == named.st_ino) {
      return reason;
    }
  }
  // A file the user may not write stays, as it would if it were written in place.
  if (faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
    return WriteFailureText(EACCES);
  }
  return {};
}

NewFile::~NewFile() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
  pending.Drop(slot_);  // after: a signal meanwhile removes nothing but the same name
}

bool NewFile::Fail(int error_number) {
  return Fail(WriteFailureText(error_number));
}

bool NewFile::Fail(std::string reason) {
  error_ = std::move(reason);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  pending.Drop(slot_);
  return false;
}

bool NewFile::Create() {
  // In one step, where nothing stands, not even a link: O_EXCL fails on anything at the name.
  static std::minstd_rand names(std::random_device{}());
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::string folder = FolderOf(path_) + "/.lattisan-";
  InstallHandlers();
  // A signal between the open and the slot would leave the file: it waits for the slot.
  const HeldSignals held;
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    std::string name = folder;
    for (int i = 0; i < 6; ++i) name += kLetters[names() % (sizeof kLetters - 1)];
    fd_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = std::move(name);
      break;
    }
    if (errno != EEXIST) return Fail(errno);
  }
  if (fd_ < 0) return Fail(EEXIST);
  // Only once it is ours: the handler never removes a file someone else made at the name.
  slot_ = pending.Add(temporary_);
  struct stat made;
  if (fstat(fd_, &made) != 0) return Fail(errno);
  if (!S_ISREG(made.st_mode)) return Fail(ToUtf8(IoErrorTexts(kIsDevice), true));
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
  if (std::string why = Refused(); !why.empty()) return Fail(why);
  if (replace_) {
    struct stat old;
    if (lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        fchmod(fd_, old.st_mode & 0777) != 0) {
      return Fail(errno);
    }
  }
  if (const int error = Rename(temporary_, path_, replace_); error != 0) return Fail(error);
  pending.Drop(slot_);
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

#include "latapi/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "latapi/io_errors.h"
#include "latapi/mapped_region.h"
#include "latapi/records.h"

namespace lat {
namespace {

constexpr int32_t kFileExists = 80;

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // Served from the map where it can be; the positioned read decides every case the map
  // cannot: no map, a file that shrank under it, an error. The common case, bytes inside the
  // size last seen and the map, stays a short path of its own.
  int32_t Read(int64_t pos, void* dst, int32_t n, int32_t* done) override {
    if (pos >= 0 && n > 0 && pos + n <= size_ && map_ != nullptr && map_->Covers(pos + n)) {
      if (map_->CopyOut(pos, dst, static_cast<size_t>(n))) {
        *done = n;
        ReadAhead(pos);
        return 0;
      }
      Shrunk();
      return ReadPositioned(pos, dst, n, done);
    }
    *done = 0;
    if (fd_ >= 0 && pos >= 0 && n > 0 && ReadMapped(pos, dst, n, done)) return 0;
    return ReadPositioned(pos, dst, n, done);
  }

  // Straight to the file: the map shares its pages, so what is written reads back at once.
  int32_t Write(int64_t pos, const void* src, int32_t n, int32_t* done) override {
    int32_t code = Transfer(pos, n, done, true, [&](int32_t at, int32_t count) {
      return ::pwrite(fd_, static_cast<const char*>(src) + at, count, pos + at);
    });
    if (*done > 0) size_ = std::max(size_, pos + *done);
    return code;
  }

  int32_t Size(int64_t* size) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return MapOsError(errno, false);
    size_ = st.st_size;
    *size = st.st_size;
    return 0;
  }

  bool Identity(FileIdentity* identity) override {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    *identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), st.st_size,
                 st.st_mtim.tv_sec * int64_t{1000000000} + st.st_mtim.tv_nsec,
                 st.st_ctim.tv_sec * int64_t{1000000000} + st.st_ctim.tv_nsec};
    return true;
  }

  int32_t SizeCovering(int64_t end, int64_t* size) override {
    if (end <= size_ && fd_ >= 0) {
      *size = size_;
      return 0;
    }
    return Size(size);
  }

  ReadView View() override {
    if (fd_ < 0 || !mappable_ || size_ <= 0) return {};
    if ((map_ == nullptr || !map_->Covers(size_)) && !Refit(size_)) return {};
    return {map_, size_};
  }

  int32_t Close() override {
    int fd = fd_;
    fd_ = -1;
    map_.reset();
    if (fd < 0) return MapOsError(EBADF, false);
    return ::close(fd) == 0 ? 0 : MapOsError(errno, false);
  }

 private:
  // False when the map cannot answer. A read that reaches past the size last seen asks for the
  // size again: another process may have appended.
  bool ReadMapped(int64_t pos, void* dst, int32_t n, int32_t* done) {
    if (!mappable_) return false;
    int64_t size = size_;
    if (pos + n > size_ && Size(&size) != 0) return false;
    const int64_t count = std::clamp<int64_t>(size - pos, 0, n);
    if (count == 0) return true;
    if ((map_ == nullptr || !map_->Covers(pos + count)) && !Refit(size)) return false;
    if (!map_->CopyOut(pos, dst, static_cast<size_t>(count))) {
      Shrunk();
      return false;
    }
    *done = static_cast<int32_t>(count);
    ReadAhead(pos);
    return true;
  }

  // The file is shorter than the map showed: the map is fitted again at the next read, and the
  // positioned read tells how much is left.
  void Shrunk() {
    map_.reset();
    int64_t size = 0;
    Size(&size);
  }

  // A new map in place of the old one, which lives on while views of it do. False (and no map)
  // for a file the system does not map: positioned reads from then on.
  bool Refit(int64_t size) {
    auto map = std::make_shared<MappedRegion>();
    if (!map->Fit(fd_, size)) {
      map_.reset();
      mappable_ = false;
      return false;
    }
    map_ = std::move(map);
    return true;
  }

  [[gnu::noinline]] int32_t ReadPositioned(int64_t pos, void* dst, int32_t n, int32_t* done) {
    return Transfer(pos, n, done, false, [&](int32_t at, int32_t count) {
      return ::pread(fd_, static_cast<char*>(dst) + at, count, pos + at);
    });
  }

  // A walk up a list reads down the file in steps of much the same size, as its records were
  // appended one after the other; the processor's own prefetching follows reads up the file
  // only. Fetch the record a few such steps further down.
  void ReadAhead(int64_t pos) {
    constexpr int64_t kStepsAhead = 4;
    constexpr int64_t kLongestStep = 64 << 10;
    const int64_t step = last_read_ - pos;
    last_read_ = pos;
    if (step <= 0 || step > kLongestStep) return;
    const int64_t ahead = pos - kStepsAhead * step;
    if (ahead >= 0 && map_ != nullptr) map_->Prefetch(ahead, kPointerRecordSize);
  }

  // pread and pwrite may move fewer bytes than asked; go on until done, the end of the file
  // (reading) or an error.
  template <typename Step>
  int32_t Transfer(int64_t pos, int32_t n, int32_t* done, bool writing, Step step) {
    *done = 0;
    if (fd_ < 0) return MapOsError(EBADF, writing);
    if (pos < 0 || n < 0) return MapOsError(EINVAL, writing);
    while (*done < n) {
      ssize_t moved = step(*done, n - *done);
      if (moved < 0 && errno == EINTR) continue;
      if (moved < 0) return MapOsError(errno, writing);
      if (moved == 0) return writing ? MapOsError(ENOSPC, true) : 0;
      *done += static_cast<int32_t>(moved);
    }
    return 0;
  }

  int fd_;
  int64_t size_ = 0;  // the file size last seen; reads below it need no system call
  bool mappable_ = true;
  int64_t last_read_ = 0;
  std::shared_ptr<MappedRegion> map_;  // null: none yet, or dropped
};

// The code of what a mode shows when it is not a regular file; 0 for a regular file.
int32_t KindCode(mode_t mode) {
  if (S_ISREG(mode)) return 0;
  if (S_ISDIR(mode)) return kIsFolder;
  if (S_ISFIFO(mode)) return kIsFifo;
  if (S_ISSOCK(mode)) return kIsSocket;
  return kIsDevice;
}

int OpenRetrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

class PosixFileSystem : public FileSystem {
 public:
  // Looked at before the open, so that no device is opened at all, and again on the open file,
  // since the name may lead elsewhere by then; the open itself never waits (a FIFO).
  int32_t OpenExisting(const Text& name, AccessMode mode, std::unique_ptr<File>* file) override {
    const bool writing = mode != AccessMode::kReadOnly;
    const std::string path = ToPlatform(name);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && KindCode(st.st_mode) != 0) return KindCode(st.st_mode);
    const int flags = (writing ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    const int fd = OpenRetrying(path, flags);
    if (fd < 0) {
      const int error = errno;
      if (::stat(path.c_str(), &st) == 0 && KindCode(st.st_mode) != 0) return KindCode(st.st_mode);
      return MapOsError(error, writing);
    }
    const int32_t kind = ::fstat(fd, &st) == 0 ? KindCode(st.st_mode) : MapOsError(errno, false);
    if (kind != 0) {
      ::close(fd);
      return kind;
    }
    *file = std::make_unique<PosixFile>(fd);
    return 0;
  }

  int32_t CreateNew(const Text& name, std::unique_ptr<File>* file) override {
    const int fd =
        OpenRetrying(ToPlatform(name), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == EEXIST ? kFileExists : MapOsError(errno, true);
    *file = std::make_unique<PosixFile>(fd);
    return 0;
  }

  bool FileExists(const Text& name) override {
    struct stat st {};
    return ::stat(ToPlatform(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  bool NameTaken(const Text& name) override {
    struct stat st {};
    return ::lstat(ToPlatform(name).c_str(), &st) == 0 || errno != ENOENT;
  }

  int32_t Rename(const Text& from, const Text& to) override {
    const bool renamed = ::rename(ToPlatform(from).c_str(), ToPlatform(to).c_str()) == 0;
    return renamed ? 0 : MapOsError(errno, true);
  }

  int32_t Remove(const Text& name) override {
    return ::unlink(ToPlatform(name).c_str()) == 0 ? 0 : MapOsError(errno, true);
  }
};

FileSystem*& Installed() {
  static FileSystem* fs = nullptr;
  return fs;
}

}  // namespace

FileSystem& Files() {
  static PosixFileSystem real;
  FileSystem* fs = Installed();
  return fs ? *fs : real;
}

void SetFileSystemForTesting(FileSystem* fs) {
  Installed() = fs;
}

int32_t MapOsError(int os_error, bool writing) {
  switch (os_error) {
    case 0:
      return 0;
    case EACCES:
    case EPERM:
    case EROFS:
      return 5;
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EBADF:
      return 6;
    case EINVAL:
      return 87;
    case ENOSPC:
    case EDQUOT:
      return 39;
    case EIO:
      return writing ? 29 : 30;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EBUSY:
    case ETXTBSY:
      return 32;
    default:
      return 31;
  }
}

}  // namespace lat

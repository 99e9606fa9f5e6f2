// The engine's files on Windows. The system's error numbers are the codes of the I/O error
// table themselves (5 access denied, 32 a file another process holds without sharing), so they
// pass through as they come.
#include "latapi/file_system.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/wide_text.h"
#include "latapi/io_errors.h"

namespace lat {
namespace {

int32_t LastCode() {
  const DWORD code = GetLastError();
  return code == 0 ? ERROR_GEN_FAILURE : static_cast<int32_t>(code);
}

OVERLAPPED At(int64_t pos) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(pos & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(pos) >> 32);
  return at;
}

class WindowsFile : public File {
 public:
  WindowsFile(HANDLE handle, bool mappable) : handle_(handle), mappable_(mappable) {}
  ~WindowsFile() override { Close(); }

  int32_t Read(int64_t pos, void* dst, int32_t n, int32_t* done) override {
    *done = 0;
    if (handle_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    if (pos < 0 || n < 0) return ERROR_INVALID_PARAMETER;
    if (n > 0 && ViewCovers(pos + n)) {
      view_->CopyOut(pos, dst, static_cast<size_t>(n));
      *done = n;
      return 0;
    }
    return Transfer(pos, n, done, [&](int32_t at, DWORD count, DWORD* moved, OVERLAPPED* where) {
      return ReadFile(handle_, static_cast<char*>(dst) + at, count, moved, where);
    });
  }

  int32_t Write(int64_t pos, const void* src, int32_t n, int32_t* done) override {
    *done = 0;
    if (handle_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    if (pos < 0 || n < 0) return ERROR_INVALID_PARAMETER;
    int32_t code =
        Transfer(pos, n, done, [&](int32_t at, DWORD count, DWORD* moved, OVERLAPPED* where) {
          return WriteFile(handle_, static_cast<const char*>(src) + at, count, moved, where);
        });
    if (*done > 0) size_ = std::max(size_, pos + *done);
    return code;
  }

  int32_t Size(int64_t* size) override {
    LARGE_INTEGER bytes{};
    if (handle_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    if (!GetFileSizeEx(handle_, &bytes)) return LastCode();
    size_ = bytes.QuadPart;
    *size = size_;
    return 0;
  }

  int32_t SizeCovering(int64_t end, int64_t* size) override {
    if (end <= size_ && handle_ != INVALID_HANDLE_VALUE) {
      *size = size_;
      return 0;
    }
    return Size(size);
  }

  // The volume and the file's index on it, as device and inode; its times in nanoseconds since
  // the epoch, at the system's 100-nanosecond steps.
  bool Identity(FileIdentity* identity) override {
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    if (handle_ == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle_, &info) ||
        !GetFileInformationByHandleEx(handle_, FileBasicInfo, &basic, sizeof basic)) {
      return false;
    }
    constexpr int64_t kEpoch = 116444736000000000;  // 1970 in steps since 1601
    auto nanoseconds = [](int64_t steps) { return (steps - kEpoch) * 100; };
    *identity = {info.dwVolumeSerialNumber,
                 (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                 (int64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
                 nanoseconds(basic.LastWriteTime.QuadPart), nanoseconds(basic.ChangeTime.QuadPart)};
    return true;
  }

  // The view of the whole file as far as it is mapped; none when the file has grown too little
  // past the map to map it again (the engine's reads then read what is new themselves).
  ReadView View() override {
    if (handle_ == INVALID_HANDLE_VALUE || size_ <= 0 || !ViewCovers(size_)) return {};
    return {view_, size_};
  }

  int32_t Close() override {
    view_.reset();
    if (handle_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) ? 0 : LastCode();
  }

 private:
  // The view is fitted again once the file has grown well past it (a quarter, at least
  // 64 KiB), so that a file being appended to is not mapped anew for every record.
  bool ViewCovers(int64_t end) {
    if (!mappable_) return false;
    if (view_ != nullptr && view_->Covers(end)) return true;
    int64_t size = 0;
    if (Size(&size) != 0 || end > size) return false;
    const int64_t mapped = view_ != nullptr ? view_->length() : 0;
    if (mapped > 0 && size - mapped < std::max<int64_t>(mapped / 4, 64 << 10)) return false;
    // A new map in place of the old one, which lives on while views of it do.
    auto fresh = std::make_shared<MappedRegion>();
    if (!fresh->Fit(handle_, size)) {
      mappable_ = false;  // positioned reads from now on
      view_.reset();
      return false;
    }
    view_ = std::move(fresh);
    return view_->Covers(end);
  }

  // ReadFile and WriteFile may move fewer bytes than asked; go on until done, the end of the
  // file (reading) or an error.
  template <typename Step>
  int32_t Transfer(int64_t pos, int32_t n, int32_t* done, Step step) {
    while (*done < n) {
      OVERLAPPED where = At(pos + *done);
      DWORD moved = 0;
      if (!step(*done, static_cast<DWORD>(n - *done), &moved, &where)) {
        const DWORD code = GetLastError();
        return code == ERROR_HANDLE_EOF ? 0 : static_cast<int32_t>(code);
      }
      if (moved == 0) return 0;
      *done += static_cast<int32_t>(moved);
    }
    return 0;
  }

  HANDLE handle_;
  bool mappable_;
  int64_t size_ = 0;  // the file size last seen
  // A read-only map of the file's first bytes; reads inside it are copies, and the system keeps
  // it in step with what is written through the handle. Only on a fixed disk: a file on a share
  // or a stick that went away would fault in the middle of a copy. Null: none yet.
  std::shared_ptr<MappedRegion> view_;
};

bool OnFixedDisk(const std::wstring& name) {
  wchar_t volume[MAX_PATH + 1] = {};
  if (!GetVolumePathNameW(name.c_str(), volume, MAX_PATH)) return false;
  return GetDriveTypeW(volume) == DRIVE_FIXED;
}

// The code of a handle's kind when it is no file on a disk; 0 for one.
int32_t KindCode(HANDLE handle) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return 0;
    case FILE_TYPE_PIPE:
      return kIsFifo;
    default:
      return kIsDevice;
  }
}

bool IsFolder(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class WindowsFileSystem : public FileSystem {
 public:
  int32_t OpenExisting(const Text& name, AccessMode mode, std::unique_ptr<File>* file) override {
    DWORD access = GENERIC_READ | (mode == AccessMode::kReadOnly ? 0 : GENERIC_WRITE);
    return OpenWith(name, access, OPEN_EXISTING, file);
  }

  // The system refuses to create where anything is, a link included: 80.
  int32_t CreateNew(const Text& name, std::unique_ptr<File>* file) override {
    const int32_t code = OpenWith(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, file);
    return code != 0 && code != ERROR_FILE_EXISTS && NameTaken(name) ? ERROR_FILE_EXISTS : code;
  }

  bool FileExists(const Text& name) override {
    const DWORD attributes = GetFileAttributesW(WideText(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  // The attributes of a link are its own, so a dangling one counts too.
  bool NameTaken(const Text& name) override {
    if (GetFileAttributesW(WideText(name).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD code = GetLastError();
    return code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND;
  }

  int32_t Rename(const Text& from, const Text& to) override {
    const bool moved = MoveFileExW(WideText(from).c_str(), WideText(to).c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return moved ? 0 : LastCode();
  }

  int32_t Remove(const Text& name) override {
    return DeleteFileW(WideText(name).c_str()) ? 0 : LastCode();
  }

 private:
  // The other programs of the family read and write the same databases while this one has
  // them open: both are shared. A file some process holds without sharing gives 32. A folder
  // is told before any open; a pipe, a console or another device named in place of a file is
  // no database, and its reads could wait for ever.
  static int32_t OpenWith(const Text& name, DWORD access, DWORD disposition,
                          std::unique_ptr<File>* file) {
    const std::wstring wide = WideText(name);
    if (IsFolder(wide)) return disposition == CREATE_NEW ? ERROR_FILE_EXISTS : kIsFolder;
    HANDLE handle = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastCode();
    if (const int32_t kind = KindCode(handle); kind != 0) {
      CloseHandle(handle);
      return kind;
    }
    *file = std::make_unique<WindowsFile>(handle, OnFixedDisk(wide));
    return 0;
  }
};

FileSystem*& Installed() {
  static FileSystem* fs = nullptr;
  return fs;
}

}  // namespace

FileSystem& Files() {
  static WindowsFileSystem real;
  FileSystem* fs = Installed();
  return fs ? *fs : real;
}

void SetFileSystemForTesting(FileSystem* fs) {
  Installed() = fs;
}

int32_t MapOsError(int os_error, bool writing) {
  (void)writing;
  return os_error;
}

}  // namespace lat

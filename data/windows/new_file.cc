// NewFile on Windows: the temporary file is made where nothing stands (CREATE_NEW), written
// through its CRT descriptor (or by SQLite, by its name) and moved onto the final name by
// MoveFileEx once it is closed, which refuses a name that is taken unless it may replace. Ctrl+C
// or a closed console removes the temporary file before the process ends.
#include "data/new_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <iterator>
#include <random>

#include "common/wide_text.h"
#include "data/pending_files.h"

namespace lat {
namespace {

// The system's own words for an error, in UTF-8.
std::string SystemText(DWORD code) {
  wchar_t* words = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::wstring wide =
      length > 0 ? std::wstring(words, length) : L"Windows-feil " + std::to_wstring(code);
  if (words != nullptr) LocalFree(words);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.')) {
    wide.pop_back();
  }
  return ToUtf8(FromWide(wide), true);
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// The temporary files of the process, for the console's handler, which runs on a thread of
// its own.
PendingFiles<wchar_t, MAX_PATH + 16> pending;

BOOL WINAPI RemovePending(DWORD) {
  pending.RemoveAll([](const wchar_t* path) { DeleteFileW(path); });
  return FALSE;  // the process ends as it would have
}

void InstallHandler() {
  static const bool installed = SetConsoleCtrlHandler(RemovePending, TRUE) != 0;
  (void)installed;
}

// The volume and index of the file at name (links followed); false when nothing is there.
bool IdentityOf(const std::wstring& name, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE handle =
      CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(handle, info) != 0;
  CloseHandle(handle);
  return known;
}

}  // namespace

bool PathTaken(const Text& path) {
  return GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string NotReplaceable(const Text& path) {
  const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return {};
  }
  return ToUtf8(NotAnOutputFile(path), true);
}

NewFile::~NewFile() {
  if (fd_ >= 0) _close(fd_);
  if (!temporary_.empty()) DeleteFileW(WideOfUtf8(temporary_).c_str());
  pending.Drop(slot_);
}

bool NewFile::Fail(int error_number) {
  return Fail(SystemText(static_cast<DWORD>(error_number)));
}

bool NewFile::Fail(std::string reason) {
  error_ = std::move(reason);
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) DeleteFileW(WideOfUtf8(temporary_).c_str());
  temporary_.clear();
  pending.Drop(slot_);
  return false;
}

std::string NewFile::Refused() const {
  // A folder or a device at the name is no file of the user's (NUL); a link is replaced.
  if (std::string why = NotReplaceable(path_); !why.empty()) return why;
  const std::wstring path = WideText(path_);
  BY_HANDLE_FILE_INFORMATION named;
  if (!IdentityOf(path, &named)) return {};
  for (const auto& [name, reason] : protected_) {
    BY_HANDLE_FILE_INFORMATION kept;
    if (IdentityOf(WideText(name), &kept) &&
        kept.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
        kept.nFileIndexHigh == named.nFileIndexHigh && kept.nFileIndexLow == named.nFileIndexLow) {
      return reason;
    }
  }
  return {};
}

bool NewFile::Create() {
  static std::minstd_rand names(std::random_device{}());
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::wstring folder = FolderOf(WideText(path_)) + L"\\.lattisan-";
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring name;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    name = folder;
    for (int i = 0; i < 6; ++i)
      name += static_cast<wchar_t>(kLetters[names() % (sizeof kLetters - 1)]);
    // Where nothing stands, not even a link; SQLite opens it by its name beside us.
    handle = CreateFileW(name.c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return Fail(static_cast<int>(GetLastError()));
    }
  }
  if (handle == INVALID_HANDLE_VALUE) return Fail(ERROR_FILE_EXISTS);
  temporary_ = Utf8OfWide(name);  // as SQLite takes its names
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd_ < 0) {
    CloseHandle(handle);
    return Fail(ERROR_TOO_MANY_OPEN_FILES);
  }
  InstallHandler();
  slot_ = pending.Add(name);
  return true;
}

bool NewFile::Publish() {
  if (fd_ < 0) return false;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  if (!FlushFileBuffers(handle)) return Fail(static_cast<int>(GetLastError()));
  if (std::string why = Refused(); !why.empty()) return Fail(why);
  _close(fd_);  // a file still open cannot be moved
  fd_ = -1;
  const std::wstring from = WideOfUtf8(temporary_);
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace_ ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!MoveFileExW(from.c_str(), WideText(path_).c_str(), flags)) {
    return Fail(static_cast<int>(GetLastError()));
  }
  pending.Drop(slot_);
  temporary_.clear();
  return true;
}

}  // namespace lat

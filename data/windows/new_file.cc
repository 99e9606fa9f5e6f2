// NewFile on Windows: the temporary file is made beside the final name and moved onto it by
// MoveFileEx, which refuses a name that is taken unless it may replace. Ctrl+C or a closed
// console removes the temporary file before the process ends.
#include "data/new_file.h"

#include <windows.h>

#include <atomic>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>

#include "common/wide_text.h"
#include "data/output_file.h"

namespace lat {
namespace {

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

// The temporary files of the process, for the console's handler, which runs on a thread of
// its own.
std::mutex pending_mutex;
std::wstring pending[4];

BOOL WINAPI RemovePending(DWORD) {
  std::lock_guard<std::mutex> lock(pending_mutex);
  for (std::wstring& name : pending) {
    if (!name.empty()) DeleteFileW(name.c_str());
    name.clear();
  }
  return FALSE;  // the process ends as it would have
}

int Register(const std::wstring& name) {
  static const bool installed = SetConsoleCtrlHandler(RemovePending, TRUE) != 0;
  (void)installed;
  std::lock_guard<std::mutex> lock(pending_mutex);
  for (int slot = 0; slot < static_cast<int>(std::size(pending)); ++slot) {
    if (!pending[slot].empty()) continue;
    pending[slot] = name;
    return slot;
  }
  return -1;
}

void Unregister(int& slot) {
  if (slot >= 0) {
    std::lock_guard<std::mutex> lock(pending_mutex);
    pending[slot].clear();
  }
  slot = -1;
}

bool IsLink(const Text& path) {
  const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool PathTaken(const Text& path) {
  return GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string NotReplaceable(const Text& path) {
  if (IsLink(path)) return {};
  return ToUtf8(NotAnOutputFile(path));  // a link is replaced, not followed
}

NewFile::NewFile(const Text& path, bool replace) : path_(ToPlatform(path)), replace_(replace) {}

NewFile::~NewFile() {
  Unregister(slot_);
  if (!temporary_.empty()) DeleteFileW(WideOfUtf8(temporary_).c_str());
}

bool NewFile::Fail(int error_number) {
  return Fail(std::system_category().message(error_number));
}

bool NewFile::Fail(std::string reason) {
  error_ = std::move(reason);
  Unregister(slot_);
  if (!temporary_.empty()) DeleteFileW(WideOfUtf8(temporary_).c_str());
  temporary_.clear();
  return false;
}

// SQLite on Windows takes its names in UTF-8: temporary() is that.
bool NewFile::Create() {
  static std::atomic<unsigned> made{0};
  const std::wstring folder = FolderOf(WideText(path_));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = folder + L"\\.lattisan-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(made++);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return Fail(static_cast<int>(GetLastError()));
    }
    CloseHandle(file);
    temporary_ = Utf8OfWide(name);
    slot_ = Register(name);
    return true;
  }
  return Fail(ERROR_FILE_EXISTS);
}

bool NewFile::Publish() {
  if (temporary_.empty()) return false;
  const std::wstring temporary = WideOfUtf8(temporary_);
  // On the disk before it takes the name.
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(static_cast<int>(GetLastError()));
  const bool flushed = FlushFileBuffers(file) != 0;
  const DWORD flush_error = GetLastError();
  CloseHandle(file);
  if (!flushed) return Fail(static_cast<int>(flush_error));
  // A device at the name is the system's, not a file of the user's (NUL).
  if (replace_) {
    if (std::string why = NotReplaceable(path_); !why.empty()) return Fail(why);
  }
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace_ ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!MoveFileExW(temporary.c_str(), WideText(path_).c_str(), flags)) {
    return Fail(static_cast<int>(GetLastError()));
  }
  Unregister(slot_);
  temporary_.clear();
  return true;
}

}  // namespace lat

#include "common/native_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <cerrno>
#include <cstdlib>

#include "common/wide_text.h"

namespace lat {
namespace {

// A file on a disk that is neither a folder nor a link (a reparse point opened as itself).
bool IsPlainDiskFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
         !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace

int32_t OpenNativeFile(std::string_view name, bool append, std::FILE** file) {
  *file = nullptr;
  // Others may read a log between its lines, and append to it as well.
  HANDLE handle = CreateFileW(WideText(name).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int32_t>(GetLastError());
  // Emptied only once it is known to be a plain file, so that nothing else is cut short.
  int32_t code = IsPlainDiskFile(handle) ? 0 : ERROR_INVALID_PARAMETER;
  if (code == 0 && !append && !SetEndOfFile(handle)) code = static_cast<int32_t>(GetLastError());
  const int fd = code == 0 ? _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                             _O_WRONLY | _O_BINARY | (append ? _O_APPEND : 0))
                           : -1;
  if (code == 0 && fd < 0) code = ERROR_TOO_MANY_OPEN_FILES;
  if (code != 0) {
    CloseHandle(handle);
    return code;
  }
  *file = _fdopen(fd, append ? "ab" : "wb");
  if (*file) return 0;
  _close(fd);
  return ERROR_NOT_ENOUGH_MEMORY;
}

int32_t CloseNativeFile(std::FILE* file) {
  if (!file) return ERROR_INVALID_HANDLE;
  ClearStreamError();
  return std::fclose(file) == 0 ? 0 : StreamError();
}

void ClearStreamError() {
  errno = 0;
  _doserrno = 0;
}

// The system's own error number; the C library keeps it beside its errno.
int32_t StreamError() {
  return _doserrno != 0 ? static_cast<int32_t>(_doserrno) : ERROR_WRITE_FAULT;
}

std::filesystem::path PlatformPath(std::string_view name) {
  return std::filesystem::path(WideText(name));
}

bool IsRegularFile(std::string_view name) {
  const DWORD attributes = GetFileAttributesW(WideText(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace lat

#include "ls_reg/settings_file.h"

#include <windows.h>

#include "common/wide_text.h"
#include "ls_reg/paths.h"

namespace lat {
namespace {

Text TooLarge() {
  return W("større enn ") + Dec(static_cast<int64_t>(kMaxSettingsBytes)) + " byte";
}

Text Failure(DWORD code) {
  return "feil " + Dec(code);
}

// At most kMaxSettingsBytes; a file that turns out longer is refused, not cut.
Text ReadBounded(HANDLE file, std::string* bytes) {
  char buffer[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return Failure(GetLastError());
    if (got == 0) return Text();
    if (bytes->size() + got > kMaxSettingsBytes) return TooLarge();
    bytes->append(buffer, got);
  }
}

// Why an open file is not one to read settings from; empty when it is.
Text Refusal(HANDLE file, const Text& path, SettingsOrigin origin) {
  if (GetFileType(file) != FILE_TYPE_DISK) return "ikke en vanlig fil";
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return Failure(GetLastError());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return "en symbolsk lenke";
  // Open without delete sharing, the name stays with this file while it is looked at.
  if (origin == SettingsOrigin::kWorkingDirectory && !IsOwnRegularFile(path)) {
    return "eid av en annen bruker";
  }
  const uint64_t size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size > kMaxSettingsBytes) return TooLarge();
  return Text();
}

}  // namespace

// A pipe, console or other device at the name is refused before anything is read from it. In
// the working directory a link is refused, not followed.
SettingsFileText ReadSettingsFile(const Text& path, SettingsOrigin origin, int32_t open_fault) {
  SettingsFileText file;
  if (open_fault != 0) {
    file.refusal = Failure(static_cast<DWORD>(open_fault));
    return file;
  }
  const std::wstring wide = WideText(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    file.refusal = "ikke en vanlig fil";
    return file;
  }
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (origin != SettingsOrigin::kPerUser) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
      file.refusal = Failure(code);
    }
    return file;
  }
  file.refusal = Refusal(handle, path, origin);
  if (file.refusal.empty()) file.refusal = ReadBounded(handle, &file.bytes);
  CloseHandle(handle);
  return file;
}

// "Marked read-only" is the file's own read-only attribute.
bool IsMarkedReadOnly(std::string_view path) {
  const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

}  // namespace lat

// Paths on Windows: "\" between the parts, though "/" is read as one too, as the system does.
#include "ls_reg/paths.h"

#include <windows.h>  // before the other headers of the system, which need its macros

#include <aclapi.h>

#include <algorithm>
#include <vector>

#include "common/wide_text.h"

namespace lat {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

size_t LastSeparator(std::string_view path) {
  return path.find_last_of("\\/");
}

DWORD Attributes(std::string_view path) {
  return GetFileAttributesW(WideText(path).c_str());
}

// The security identifier of the token's information of that class (the user, or the owner
// that new files get).
std::vector<BYTE> TokenSid(HANDLE token, TOKEN_INFORMATION_CLASS what) {
  DWORD bytes = 0;
  GetTokenInformation(token, what, nullptr, 0, &bytes);
  std::vector<BYTE> data(bytes);
  if (bytes == 0 || !GetTokenInformation(token, what, data.data(), bytes, &bytes)) return {};
  return data;
}

// Owned by the running user, or by the owner the user's new files get (the administrators,
// for a program run as one).
bool OwnedByRunningUser(std::string_view path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring wide = WideText(path);
  if (GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool own = false;
  HANDLE token = nullptr;
  if (owner && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    std::vector<BYTE> user = TokenSid(token, TokenUser);
    std::vector<BYTE> default_owner = TokenSid(token, TokenOwner);
    own =
        (!user.empty() && EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid)) ||
        (!default_owner.empty() &&
         EqualSid(owner, reinterpret_cast<TOKEN_OWNER*>(default_owner.data())->Owner));
    CloseHandle(token);
  }
  LocalFree(descriptor);
  return own;
}

// The final path the system gives an open handle, without its "\\?\" prefix.
std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, path.data(), path.size(), VOLUME_NAME_DOS);
  if (length >= path.size()) {
    path.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, path.data(), path.size(), VOLUME_NAME_DOS);
  }
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + path.substr(7);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

}  // namespace

Text NativePath(std::string_view path) {
  Text out(path);
  std::replace(out.begin(), out.end(), '/', kSeparator);
  return out;
}

Text WithSeparator(std::string_view path) {
  Text out(path);
  if (!out.empty() && out.back() != kSeparator) out += kSeparator;
  return out;
}

Text FolderPart(std::string_view path) {
  size_t at = LastSeparator(path);
  return at == std::string_view::npos ? Text() : Text(path.substr(0, at + 1));
}

Text FileNamePart(std::string_view path) {
  size_t at = LastSeparator(path);
  return Text(at == std::string_view::npos ? path : path.substr(at + 1));
}

Text ChangeExtension(std::string_view file_name, std::string_view extension) {
  size_t dot = file_name.rfind('.');
  return Text(file_name.substr(0, dot)) + Text(extension);
}

Text ExpandPath(std::string_view path) {
  if (path.empty()) return Text();
  const std::wstring wide = WideText(path);
  DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return Text(path);
  std::wstring full(needed, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return Text(path);
  full.resize(length);
  return FromWide(full);
}

bool FolderExists(std::string_view path) {
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(std::string_view path) {
  return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

int32_t MakeFolder(std::string_view path) {
  if (CreateDirectoryW(WideText(path).c_str(), nullptr)) return 0;
  return static_cast<int32_t>(GetLastError());
}

// Each level from the top, skipping the drive ("C:\") or share ("\\server\share\") that
// cannot be made.
bool ForceFolders(std::string_view path) {
  if (path.empty()) return false;
  for (size_t at = 0; at < path.size(); ++at) {
    if (IsSeparator(path[at]) && at > 0 && !IsSeparator(path[at - 1]) && path[at - 1] != ':') {
      const std::string_view level = path.substr(0, at);
      if (!FolderExists(level)) MakeFolder(level);
    }
  }
  if (!FolderExists(path)) MakeFolder(path);
  return FolderExists(path);
}

std::optional<Text> RealPath(std::string_view path) {
  if (path.empty()) return std::nullopt;
  HANDLE handle =
      CreateFileW(WideText(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring real = FinalPath(handle);
  CloseHandle(handle);
  if (real.empty()) return std::nullopt;
  while (real.size() > 3 && real.back() == L'\\') real.pop_back();
  return FromWide(real);
}

bool IsLink(std::string_view path) {
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsOwnRegularFile(std::string_view path) {
  DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes &
      (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) {
    return false;
  }
  return OwnedByRunningUser(path);
}

bool IsReadableRegularFile(std::string_view path) {
  DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))) {
    return false;
  }
  HANDLE handle =
      CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return disk;
}

}  // namespace lat

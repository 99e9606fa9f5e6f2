// The recursive part of the clean-up on Windows.
#include <windows.h>

#include <vector>

#include "common/textfil.h"
#include "common/wide_text.h"
#include "ls_reg/cleanup.h"
#include "ls_reg/paths.h"

namespace lat {
namespace {

struct Entry {
  std::wstring name;
  DWORD attributes;
};

// The entries first, so that deleting never disturbs the enumeration.
std::vector<Entry> Entries(const std::wstring& folder) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") entries.push_back({name, found.dwFileAttributes});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

int& RemovalFault() {
  static int fault = 0;
  return fault;
}

// A junction or a link to a folder is removed as itself: what it points to stays untouched.
bool Remove(const std::wstring& path, DWORD attributes) {
  if (RemovalFault() != 0) {
    SetLastError(static_cast<DWORD>(RemovalFault()));
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(path.c_str());
  return DeleteFileW(path.c_str());
}

// Names are the system's own (UTF-16) throughout, so that a name Windows-1252 cannot hold is
// still deleted; the log gets their text.
void DeleteWideTree(const std::wstring& folder, const std::wstring& root) {
  BusyCursor busy;
  if (Log().VerboseLogging) WriteLog("Sletter mappen " + FromWide(folder));
  for (const Entry& entry : Entries(folder)) {
    const std::wstring path = folder + entry.name;
    const bool link = entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && !link) {
      DeleteWideTree(path + L"\\", root);
      continue;
    }
    if (entry.attributes & FILE_ATTRIBUTE_READONLY) {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    if (Log().VerboseLogging) WriteLog("Sletter " + FromWide(path));
    if (!Remove(path, entry.attributes)) WriteLog("FEIL: kan ikke slette filen " + FromWide(path));
  }
  if (folder != root && !Remove(folder, FILE_ATTRIBUTE_DIRECTORY)) {
    WriteLog("FEIL: kan ikke slette mappen " + FromWide(folder));
  }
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

std::optional<Text> RealFolder(std::string_view path) {
  if (path.empty()) return std::nullopt;
  HANDLE handle =
      CreateFileW(WideText(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool folder = GetFileInformationByHandle(handle, &info) &&
                      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  std::wstring real = folder ? FinalPath(handle) : std::wstring();
  CloseHandle(handle);
  if (real.empty()) return std::nullopt;
  while (real.size() > 3 && real.back() == L'\\') real.pop_back();
  return FromWide(real);
}

void DeleteTree(std::string_view folder, std::string_view root) {
  DeleteWideTree(WideText(folder), WideText(root));
}

void SetRemovalFaultForTesting(int error_number) {
  RemovalFault() = error_number;
}

}  // namespace lat

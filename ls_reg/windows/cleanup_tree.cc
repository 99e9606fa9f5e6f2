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

}  // namespace

void DeleteTree(std::string_view folder, std::string_view root) {
  DeleteWideTree(WideText(folder), WideText(root));
}

void SetRemovalFaultForTesting(int error_number) {
  RemovalFault() = error_number;
}

}  // namespace lat

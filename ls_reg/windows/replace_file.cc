#include "ls_reg/replace_file.h"

#include <windows.h>
#undef ReplaceFile  // the system's name for ReplaceFileW; ours is below

#include <algorithm>

#include "common/wide_text.h"
#include "ls_reg/paths.h"

namespace lat {
namespace {

int32_t& WriteFault() {
  static int32_t fault = 0;
  return fault;
}

int32_t LastCode() {
  return static_cast<int32_t>(GetLastError());
}

int32_t WriteAll(HANDLE file, std::string_view data) {
  if (WriteFault() != 0) return WriteFault();
  while (!data.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(data.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, data.data(), piece, &written, nullptr)) return LastCode();
    data.remove_prefix(written);
  }
  return FlushFileBuffers(file) ? 0 : LastCode();
}

// The new file beside the old one, so that the last step is a rename on one volume.
int32_t WriteNewFile(const std::wstring& temp, std::string_view data) {
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastCode();
  int32_t code = WriteAll(file, data);
  if (!CloseHandle(file) && code == 0) code = LastCode();
  return code;
}

// The old file's attributes, owner and security go over to the new one. A link at the name is
// renamed over, so that what it points to stays as it is.
int32_t PutInPlace(const std::wstring& temp, const std::wstring& target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                   nullptr)) {
    return 0;
  }
  if (MoveFileExW(temp.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  return LastCode();
}

}  // namespace

int32_t ReplaceFile(const Text& path, std::string_view data) {
  const std::wstring target = WideText(ExpandPath(path));
  Text folder = FolderPart(FromWide(target));
  wchar_t temp[MAX_PATH + 1] = {};
  if (GetTempFileNameW(WideText(folder.empty() ? "." : folder).c_str(), L"lat", 0, temp) == 0) {
    return LastCode();
  }
  int32_t code = WriteNewFile(temp, data);
  if (code == 0) code = PutInPlace(temp, target);
  if (code != 0) DeleteFileW(temp);
  return code;
}

void SetReplaceWriteFaultForTesting(int32_t error_number) {
  WriteFault() = error_number;
}

}  // namespace lat

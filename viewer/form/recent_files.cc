#include "viewer/form/recent_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/wide_text.h"
#include "latapi/file_system.h"
#include "ls_reg/settings.h"

namespace lat {
namespace {

constexpr size_t kMaxName = 255;

Text Key(int i) {
  return "Fil" + Dec(i + 1);
}

bool Acceptable(const Text& name) {
  if (name.empty() || name.size() > kMaxName) return false;
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool IsAbsolute(const Text& name, NameRules rules) {
  if (name.empty() || name.front() == '/') return true;
  if (rules == NameRules::kPosix) return false;
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return drive || name.front() == '\\';
}

// The working directory in front of a relative name, so that the list means the same files
// from wherever the next run starts.
Text Absolute(const Text& name) {
  if (IsAbsolute(name, kPlatformNames)) return name;
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return name;
#ifdef _WIN32
  const Text folder = FromWide(here.wstring());  // the system's UTF-16, as every name there
#else
  const Text folder = FromPlatform(here.string());
#endif
  return AbsoluteName(name, folder, kPlatformNames);
}

}  // namespace

Text AbsoluteName(const Text& name, const Text& folder, NameRules rules) {
  if (IsAbsolute(name, rules)) return name;
  const char separator = rules == NameRules::kWindows ? '\\' : '/';
  const bool parted = !folder.empty() && (folder.back() == '/' || folder.back() == separator);
  return folder + (parted ? "" : Text(1, separator)) + name;
}

std::vector<Text> ReadRecentFiles() {
  std::vector<Text> files;
  InViewerSection([&] {
    for (int i = 0; i < kMaxRecentFiles; ++i) {
      const Text name = IniReadString(Key(i));
      if (!Acceptable(name) || std::find(files.begin(), files.end(), name) != files.end()) {
        continue;
      }
      if (Files().FileExists(name)) files.push_back(name);
    }
  });
  return files;
}

void RememberRecentFile(const Text& file) {
  const Text name = Absolute(file);
  if (!Acceptable(name)) return;
  std::vector<Text> files = ReadRecentFiles();
  files.erase(std::remove(files.begin(), files.end(), name), files.end());
  files.insert(files.begin(), name);
  if (files.size() > kMaxRecentFiles) files.resize(kMaxRecentFiles);
  InViewerSection([&] {
    for (int i = 0; i < kMaxRecentFiles; ++i) {
      IniWriteString(Key(i), static_cast<size_t>(i) < files.size() ? files[i] : Text());
    }
  });
}

}  // namespace lat

#include "ls_reg/folders.h"

#include <algorithm>

#include "common/textfil.h"
#include "ls_reg/paths.h"
#include "ls_reg/platform.h"
#include "ls_reg/settings.h"

namespace lat {
namespace {

constexpr size_t kPathLength = 255;

// Works in "FOLDERS" and gives the caller's section back.
class FoldersSection {
 public:
  FoldersSection() : saved_(CurrentSection()) { SelectSection("FOLDERS"); }
  ~FoldersSection() { SelectSection(saved_); }
  FoldersSection(const FoldersSection&) = delete;
  FoldersSection& operator=(const FoldersSection&) = delete;

 private:
  Text saved_;
};

Text KeyOf(std::string_view short_name) {
  return Text(short_name) + "_folder";
}

// "export\html" as a path below the base: "export/html" where "/" separates.
Text RelativePath(std::string_view short_name) {
  Text path(short_name);
  std::replace(path.begin(), path.end(), '\\', kSeparator);
  return path;
}

bool IsBelowBase(const Text& path, const Text& base) {
  return path.find(base) != Text::npos;
}

}  // namespace

Text AppDataFolder() {
  Text folder = EnvironmentValue("APPDATA");
  // Where "/" separates there is no APPDATA as a rule: the user's configuration folder stands
  // in. On Windows an empty one leaves the paths at the root of the drive.
  if (folder.empty() && kSeparator == '/') {
    folder = EnvironmentValue("XDG_CONFIG_HOME");
    if (folder.empty()) folder = EnvironmentValue("HOME") + "/.config";
  }
  while (!folder.empty() && folder.back() == kSeparator) folder.pop_back();
  return folder;
}

Text PerUserBase() {
  return AppDataFolder() + NativePath("/Korvella/");
}

Text korvellapath(std::string_view short_name) {
  Text base = PerUserBase();
  if (short_name.empty()) return base;
  FoldersSection folders;
  Text path = IniReadString(KeyOf(short_name));
  if (path.empty()) path = base + RelativePath(short_name) + kSeparator;
  if (!FolderExists(path) && short_name != "bin" && IsBelowBase(path, base) && !WritesNothing()) {
    WriteLog("ls_reg.korvellapath(" + Text(short_name) + "): Lager mappen " + path);
    ForceFolders(path);
  }
  path = WithSeparator(path);
  SetFolder(short_name, path);
  SaveSettings();
  return path;
}

void SetFolder(std::string_view short_name, std::string_view path) {
  FoldersSection folders;
  IniWriteString(KeyOf(short_name), Cut(WithSeparator(path), kPathLength));
}

void mkdirsafe(std::string_view path) {
  int32_t code = MakeFolder(path);
  if (code != 0) {
    WriteLog("FEIL: [mkdirsafe:" + Dec(code) + "] kan ikke opprette mappen " + Text(path));
  } else {
    WriteLog("Oppretter mappen " + Text(path));
  }
}

Text ProgramFolder() {
  SetFolder("bin", FolderPart(ProgramFilePath()));
  return korvellapath("bin");
}

void MakeFolderTree() {
  Text bin = ProgramFolder();
  SetFolder("doc", ExpandPath(bin + NativePath("../doc")));
  Text base = PerUserBase();
  if (!FolderExists(base)) ForceFolders(base);
  for (const char* short_name : kFolderTree) {
    Text path = base + RelativePath(short_name);
    mkdirsafe(path);
    SetFolder(short_name, path);
  }
}

Text LogFolder() {
  if (!FolderExists(korvellapath("log"))) {
    SetFolder("log", AppDataFolder() + NativePath("/Korvella/log/"));
    if (!WritesNothing()) ForceFolders(korvellapath("log"));
  }
  return korvellapath("log");
}

Text MakeLogFileName() {
  Text name = LogFolder() + ChangeExtension(FileNamePart(ProgramFilePath()), ".log");
  SetLogFileName(name);
  return LogFileName();
}

}  // namespace lat

#include "ls_reg/folders.h"

#include <algorithm>
#include <vector>

#include "common/textfil.h"
#include "ls_reg/paths.h"
#include "ls_reg/platform.h"
#include "ls_reg/settings.h"
#include "ls_reg/warnings.h"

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

bool IsSeparator(char c) {
  return c == '/' || c == kSeparator;
}

// Without the separators at its end, but a root ("/", "C:\") kept whole.
Text Trimmed(std::string_view path) {
  Text out(path);
  while (out.size() > 1 && IsSeparator(out.back()) && out[out.size() - 2] != ':') out.pop_back();
  return out;
}

}  // namespace

std::optional<Text> RealFolder(std::string_view path) {
  std::optional<Text> real = RealPath(path);
  return real && FolderExists(*real) ? real : std::nullopt;
}

std::optional<Text> RealPathToBe(std::string_view path) {
  Text head = Trimmed(path);
  std::vector<Text> missing;  // the innermost first
  for (;;) {
    if (std::optional<Text> real = RealPath(head.empty() ? Text(".") : head)) {
      Text out = *real;
      for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
        out = WithSeparator(out) + *name;
      }
      return out;
    }
    const Text name = FileNamePart(head);
    const Text parent = Trimmed(FolderPart(head));
    if (head.empty() || name == "." || name == ".." || parent == head) return std::nullopt;
    if (!name.empty()) missing.push_back(name);
    head = parent;
  }
}

bool InsidePerUserBase(std::string_view path) {
  std::optional<Text> real = RealPathToBe(path);
  std::optional<Text> base = RealPathToBe(PerUserBase());
  if (!real || !base) return false;
  return *real == *base || real->rfind(WithSeparator(*base), 0) == 0;
}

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
  if (!FolderExists(path) && short_name != "bin" && !WritesNothing() && InsidePerUserBase(path)) {
    WriteLog("ls_reg.korvellapath(" + Text(short_name) + "): Lager mappen " + path);
    ForceFolders(*RealPathToBe(path));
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
  const Text recorded = korvellapath("log");
  if (FolderExists(recorded) && InsidePerUserBase(recorded)) return recorded;
  const Text fallback = AppDataFolder() + NativePath("/Korvella/log/");
  if (!InsidePerUserBase(recorded)) {
    WarnUser("loggmappen " + recorded + " ligger utenfor " + PerUserBase() +
             W(" og blir ikke brukt; loggen skrives i ") + fallback);
  }
  SetFolder("log", fallback);
  if (!WritesNothing()) ForceFolders(korvellapath("log"));
  return korvellapath("log");
}

Text MakeLogFileName() {
  Text name = LogFolder() + ChangeExtension(FileNamePart(ProgramFilePath()), ".log");
  SetLogFileName(name);
  return LogFileName();
}

}  // namespace lat

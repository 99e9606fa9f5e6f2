#include "ls_reg/cleanup.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/textfil.h"
#include "ls_reg/folders.h"
#include "ls_reg/paths.h"
#include "ls_reg/platform.h"
#include "ls_reg/sysinfo.h"

namespace lat {
namespace {

BusyCursorHook& Hook() {
  static BusyCursorHook hook;
  return hook;
}

class BusyCursor {
 public:
  BusyCursor() { Show(true); }
  ~BusyCursor() { Show(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  static void Show(bool busy) {
    if (Hook()) Hook()(busy);
  }
};

// The names first, so that deleting never disturbs the enumeration.
std::vector<std::string> EntryNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

// Paths below are the platform's bytes, as the enumeration gives them; the log gets their text.
void DeleteFile(const std::string& path, const struct stat& st) {
  // Read-only means without the owner's write bit; a link has no mode of its own to change.
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) ::chmod(path.c_str(), st.st_mode | S_IWUSR);
  if (Log().VerboseLogging) WriteLog("Sletter " + FromPlatform(path));
  if (::unlink(path.c_str()) != 0) WriteLog("FEIL: kan ikke slette filen " + FromPlatform(path));
}

void DeletePlatformTree(const std::string& folder, const std::string& root) {
  BusyCursor busy;
  if (Log().VerboseLogging) WriteLog("Sletter mappen " + FromPlatform(folder));
  for (const std::string& name : EntryNames(folder)) {
    std::string path = folder + name;
    struct stat st {};
    bool known = ::lstat(path.c_str(), &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
      DeletePlatformTree(path + "/", root);
    } else {
      DeleteFile(path, st);
    }
  }
  if (folder != root && ::rmdir(folder.c_str()) != 0) {
    WriteLog("FEIL: kan ikke slette mappen " + FromPlatform(folder));
  }
}

bool Carries(std::string_view path, std::string_view word) {
  return UpperCase(path).find(word) != Text::npos;
}

}  // namespace

void DeleteTree(std::string_view folder_view, std::string_view root) {
  DeletePlatformTree(ToPlatform(folder_view), ToPlatform(root));
}

void EmptyFolder(std::string_view folder) {
  if (WritesNothing()) return;
  Text path = WithSeparator(folder);
  if (path.size() >= 7 && FolderExists(path)) DeleteTree(path, path);
}

void CleanTemporaryFiles(bool system) {
  WriteLog("Sletter midlertidige filer opprettet av Korvella programmer");
  Text t = korvellapath("tmp");
  if (t.size() > 3 && Carries(t, "TMP")) EmptyFolder(t);
  if (!system) return;
  t = WithSeparator(TempFolder());
  if (t.size() > 3 && Carries(t, "TEMP")) {
    WriteLog("Sletter midlertidige filer i Windows");
    EmptyFolder(t);
    EmptyFolder(EnvironmentValue("WINDIR") + "/temp/");
  }
  t = SpoolFolder();
  if (Carries(t, "SPOOL")) {
    WriteLog(W("Sletter skriverkøer"));
    EmptyFolder(t);
  }
}

void SetBusyCursorHook(BusyCursorHook hook) {
  Hook() = std::move(hook);
}

}  // namespace lat

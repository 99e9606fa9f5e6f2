#include "ls_reg/cleanup.h"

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

bool Inside(const Text& path, const std::optional<Text>& folder) {
  return folder && path.size() > folder->size() + 1 &&
         path.compare(0, folder->size() + 1, WithSeparator(*folder)) == 0;
}

// Whatever a setting or a link says, only these are emptied: the per-user "tmp" folder,
// folders inside the per-user base folder, and the temporary folders the environment names.
bool MayBeEmptied(const Text& real) {
  for (const Text& allowed :
       {PerUserBase() + "tmp", TempFolder(), EnvironmentValue("WINDIR") + NativePath("/temp")}) {
    if (RealFolder(allowed) == real) return true;
  }
  return Inside(real, RealFolder(PerUserBase()));
}

bool Carries(std::string_view path, std::string_view word) {
  return UpperCase(path).find(word) != Text::npos;
}

}  // namespace

void EmptyFolder(std::string_view folder) {
  if (WritesNothing()) return;
  Text path = WithSeparator(folder);
  if (path.size() < 7 || !FolderExists(path)) return;
  std::optional<Text> real = RealFolder(path);
  if (!real || !MayBeEmptied(*real)) {
    WriteLog("ADVARSEL: " + path + W(" er ikke en midlertidig mappe og blir ikke tømt."));
    return;
  }
  Text real_path = WithSeparator(*real);
  DeleteTree(real_path, real_path);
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
    EmptyFolder(EnvironmentValue("WINDIR") + NativePath("/temp/"));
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

BusyCursor::BusyCursor() {
  if (Hook()) Hook()(true);
}

BusyCursor::~BusyCursor() {
  if (Hook()) Hook()(false);
}

}  // namespace lat

#include "ls_reg/cleanup.h"

#include <algorithm>
#include <vector>

#include "common/textfil.h"
#include "ls_reg/folders.h"
#include "ls_reg/paths.h"
#include "ls_reg/platform.h"
#include "ls_reg/settings.h"
#include "ls_reg/sysinfo.h"
#include "ls_reg/warnings.h"

namespace lat {
namespace {

using Folders = std::vector<std::optional<Text>>;

BusyCursorHook& Hook() {
  static BusyCursorHook hook;
  return hook;
}

// The folder's own path or one inside it.
bool Holds(const Text& folder, const std::optional<Text>& path) {
  return path && (*path == folder || path->rfind(WithSeparator(folder), 0) == 0);
}

// The per-user temporary folder as the program makes it: a folder, not a link to one.
std::optional<Text> OwnTemporaryFolder() {
  const Text tmp = PerUserBase() + "tmp";
  return IsLink(tmp) ? std::nullopt : RealFolder(tmp);
}

Folders SystemTemporaryFolders() {
  return {RealFolder(TempFolder()), RealFolder(EnvironmentValue("WINDIR") + NativePath("/temp"))};
}

// The settings, the log, the database the program is started on, and the per-user base: a
// folder that holds any of them is never emptied, whatever the settings say.
bool HoldsWhatIsInUse(const Text& real) {
  for (const Text& path : {IniFileName(), LogFileName(), DatabaseArgument(), PerUserBase()}) {
    if (!path.empty() && Holds(real, RealPathToBe(path))) return true;
  }
  return false;
}

// Whatever a setting or a link says, a folder is emptied only when its real path is one of
// the allowed folders and it holds nothing the run uses.
void EmptyOneOf(std::string_view folder, const Folders& allowed) {
  if (WritesNothing()) return;
  Text path = WithSeparator(folder);
  if (path.size() < 7 || !FolderExists(path)) return;
  std::optional<Text> real = RealFolder(path);
  if (!real || std::find(allowed.begin(), allowed.end(), real) == allowed.end()) {
    WarnUser(path + W(" er ikke en midlertidig mappe og blir ikke tømt."));
  } else if (HoldsWhatIsInUse(*real)) {
    WarnUser(path + W(" holder filer programmet bruker og blir ikke tømt."));
  } else {
    Text real_path = WithSeparator(*real);
    DeleteTree(real_path, real_path);
  }
}

bool Carries(std::string_view path, std::string_view word) {
  return UpperCase(path).find(word) != Text::npos;
}

}  // namespace

void EmptyFolder(std::string_view folder) {
  Folders allowed = SystemTemporaryFolders();
  allowed.push_back(OwnTemporaryFolder());
  EmptyOneOf(folder, allowed);
}

void CleanTemporaryFiles(bool system) {
  WriteLog("Sletter midlertidige filer opprettet av Korvella programmer");
  Text t = korvellapath("tmp");
  if (t.size() > 3 && Carries(t, "TMP")) EmptyOneOf(t, {OwnTemporaryFolder()});
  if (!system) return;
  t = WithSeparator(TempFolder());
  if (t.size() > 3 && Carries(t, "TEMP")) {
    WriteLog("Sletter midlertidige filer i Windows");
    EmptyOneOf(t, SystemTemporaryFolders());
    EmptyOneOf(EnvironmentValue("WINDIR") + NativePath("/temp/"), SystemTemporaryFolders());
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

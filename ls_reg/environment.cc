#include "ls_reg/environment.h"

#include <optional>

#include "common/textfil.h"
#include "ls_reg/cleanup.h"
#include "ls_reg/folders.h"
#include "ls_reg/paths.h"
#include "ls_reg/platform.h"
#include "ls_reg/settings.h"
#include "ls_reg/sysinfo.h"
#include "ls_reg/warnings.h"

namespace lat {
namespace {

constexpr const char* kIniName = "KORVELLA.INI";

Text& Folder() {
  static Text folder;
  return folder;
}

Text PerUserIniFolder() {
  return AppDataFolder() + NativePath("/Korvella/etc/");
}

// How the working directory's file may be used, if at all: the user's own regular file as
// theirs, another user's readable regular file for reading only. Anything else there (a link,
// FIFO, device, folder, a file that cannot be read) is passed over with a warning.
std::optional<SettingsOrigin> LocalSettings(const Text& path) {
  if (!PathExists(path) && !IsLink(path)) return std::nullopt;
  if (IsOwnRegularFile(path)) return SettingsOrigin::kWorkingDirectory;
  if (IsReadableRegularFile(path)) {
    WarnUser(path + W(" eies av en annen bruker og blir bare lest: den lagres ikke, og loggen "
                      "og midlertidige filer slettes ikke."));
    return SettingsOrigin::kAnotherUser;
  }
  WarnUser(path + " er ikke en vanlig fil eid av brukeren og blir ikke brukt.");
  return std::nullopt;
}

// The working directory's settings file wins over the per-user one.
SettingsOrigin ChooseSettingsFile() {
  Text local = ExpandPath(NativePath("./") + kIniName);
  std::optional<SettingsOrigin> origin = LocalSettings(local);
  Folder() = origin ? FolderPart(local) : PerUserIniFolder();
  if (!FolderExists(Folder())) {
    origin.reset();
    Folder() = PerUserIniFolder();
    if (!WritesNothing()) ForceFolders(Folder());
  }
  IniFileName() = ExpandPath(Folder() + kIniName);
  Folder() = FolderPart(IniFileName());
  return origin.value_or(SettingsOrigin::kPerUser);
}

// The log flags, the log file and the clean-up, all from "STANDARD". A program that writes
// nothing makes no log folder, so without one it has no log, and it deletes nothing.
// Another user's settings file may not delete the user's files: its keys that would are
// passed over.
void ApplyStartupSettings() {
  ResetSection();
  Log().LogToFile = IniReadBool("LogToFile");
  if (WritesNothing() && !FolderExists(LogFolder())) Log().LogToFile = false;
  MakeLogFileName();
  const bool own = LoadedSettingsOrigin() != SettingsOrigin::kAnotherUser;
  bool may_clear = own && (!WritesNothing() || Log().LogToFile);
  if (may_clear && IniReadBool("ClearLogFileOnStartup")) ClearLog();
  if (own && !WritesNothing() && IniReadBool("DeleteTemporaryFiles")) {
    CleanTemporaryFiles(IniReadBool("DeleteSystemTemporaryFiles"));
  }
  if (!Log().VerboseLogging) {
    Log().VerboseLogging = IniReadBool("VerboseLogging") && Log().LogToFile;
  }
}

void WriteStartLines() {
  if (!Log().LogToFile) return;
  WriteLog("START: " + ProgramFilePath());
  WriteLog("INIFIL: " + IniFileName());
  LogWaitingWarnings();
  WriteLog("BRUKER: " + UserName());
  if (Log().VerboseLogging) LogLogin();
}

// What the stop does with the settings file.
enum class WriteBack {
  kWritten,
  kReadOnly,  // marked so, or absent because every write-back failed
  kNone,      // a program that writes nothing, a file not read whole or another user's file
              // (both warned about at the start)
};

WriteBack WriteBackAtStop(const Text& name) {
  if (WritesNothing() || !SettingsReadWhole() ||
      LoadedSettingsOrigin() == SettingsOrigin::kAnotherUser) {
    return WriteBack::kNone;
  }
  if (!PathExists(name) || IsMarkedReadOnly(name)) return WriteBack::kReadOnly;
  return WriteBack::kWritten;
}

void WriteEndLines(WriteBack write_back) {
  if (!Log().VerboseLogging) return;
  if (write_back == WriteBack::kReadOnly) {
    WriteLog("ADVARSEL: " + IniFileName() + " er skrivebeskyttet og vil ikke bli lagret.");
  } else if (write_back == WriteBack::kWritten) {
    WriteLog("Oppdaterer " + IniFileName());
  }
  WriteLog("AVSLUTTER PROGRAM. " + Dec(Log().ErrorCount) + " feilmeldinger og " +
           Dec(Log().WarningCount) + " advarsler");
}

}  // namespace

Text& IniFolder() {
  return Folder();
}

std::vector<Text> FilesInUse() {
  std::vector<Text> files;
  for (const Text& name : {IniFileName(), LogFileName()}) {
    if (!name.empty()) files.push_back(name);
  }
  return files;
}

bool ReadSwitches(const std::vector<Text>& arguments) {
  bool install = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const Text& argument = arguments[i];
    Text next = i + 1 < arguments.size() ? arguments[i + 1] : Text();
    if (argument == "--debug" || argument == "-install") {
      Log().LogToFile = true;
      Log().VerboseLogging = true;
      install = install || argument == "-install";
    } else if (argument == "-ip") {
      IpOverride() = Cut(next, 15);
    } else if (argument == "--user") {
      UserOverride() = Cut(next, 63);
    }
  }
  return install;
}

void EnvironmentStart(int argc, char** argv) {
  Arguments().clear();
  ForgetUserWarnings();
  for (int i = 1; i < argc; ++i) Arguments().push_back(FromPlatform(argv[i]));
  bool install = ReadSwitches(Arguments());
  LoadSettings(ChooseSettingsFile());
  SetFolder("etc", Folder());
  bool tree_wanted = !FolderExists(AppDataFolder() + NativePath("/Korvella/data")) || install;
  if (tree_wanted && !WritesNothing()) MakeFolderTree();
  ApplyStartupSettings();
  WriteStartLines();
}

void EnvironmentStop() {
  WriteBack write_back = WriteBackAtStop(IniFileName());
  if (write_back == WriteBack::kWritten && !SaveSettings()) WriteLog("INI-CRASH i LS_REG");
  ReleaseSettings();
  WriteEndLines(write_back);
  SetLogFileName("");
  Folder().clear();
  IniFileName().clear();
}

void ResetEnvironmentForTesting() {
  Folder().clear();
  ForgetUserWarnings();
  ResetSettingsForTesting();
  ResetSystemInfoForTesting();
  ResetPlatformForTesting();
  SetBusyCursorHook({});
  SetRemovalFaultForTesting(0);
}

}  // namespace lat

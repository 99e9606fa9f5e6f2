#include "ls_reg/environment.h"

#include "common/textfil.h"
#include "ls_reg/cleanup.h"
#include "ls_reg/folders.h"
#include "ls_reg/paths.h"
#include "ls_reg/platform.h"
#include "ls_reg/settings.h"
#include "ls_reg/sysinfo.h"

namespace lat {
namespace {

constexpr const char* kIniName = "KORVELLA.INI";

Text& Folder() {
  static Text folder;
  return folder;
}

Text PerUserIniFolder() {
  return AppDataFolder() + "/Korvella/etc/";
}

// The working directory's settings file wins over the per-user one.
void ChooseSettingsFile() {
  Text local = ExpandPath(Text("./") + kIniName);
  Folder() = PathExists(local) ? FolderPart(local) : PerUserIniFolder();
  if (!FolderExists(Folder())) {
    Folder() = PerUserIniFolder();
    ForceFolders(Folder());
  }
  IniFileName() = ExpandPath(Folder() + kIniName);
  Folder() = FolderPart(IniFileName());
}

// The log flags, the log file and the clean-up, all from "STANDARD".
void ApplyStartupSettings() {
  ResetSection();
  Log().LogToFile = IniReadBool("LogToFile");
  MakeLogFileName();
  if (IniReadBool("ClearLogFileOnStartup")) ClearLog();
  if (IniReadBool("DeleteTemporaryFiles")) {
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
  WriteLog("BRUKER: " + UserName());
  if (Log().VerboseLogging) LogLogin();
}

// A settings file that does not exist (every write-back failed) is not written at the end.
bool KeptAsItIs(const Text& name) {
  return !PathExists(name) || IsMarkedReadOnly(name);
}

void WriteEndLines(bool kept) {
  if (!Log().VerboseLogging) return;
  if (kept) {
    WriteLog("ADVARSEL: " + IniFileName() + " er skrivebeskyttet og vil ikke bli lagret.");
  } else {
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
  Arguments().assign(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  bool install = ReadSwitches(Arguments());
  ChooseSettingsFile();
  LoadSettings();
  SetFolder("etc", Folder());
  if (!FolderExists(AppDataFolder() + "/Korvella/data") || install) MakeFolderTree();
  ApplyStartupSettings();
  WriteStartLines();
}

void EnvironmentStop() {
  bool kept = KeptAsItIs(IniFileName());
  if (!kept && !SaveSettings()) WriteLog("INI-CRASH i LS_REG");
  ReleaseSettings();
  WriteEndLines(kept);
  SetLogFileName("");
  Folder().clear();
  IniFileName().clear();
}

void ResetEnvironmentForTesting() {
  Folder().clear();
  ResetSettingsForTesting();
  ResetSystemInfoForTesting();
  ResetPlatformForTesting();
  SetBusyCursorHook({});
}

}  // namespace lat

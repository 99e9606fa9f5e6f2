#include "ls_reg/environment.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <functional>

#include "common/textfil.h"
#include "ls_reg/folders.h"
#include "ls_reg/ini_file.h"
#include "ls_reg/platform.h"
#include "ls_reg/replace_file.h"
#include "ls_reg/settings.h"
#include "ls_reg/settings_file.h"
#include "ls_reg/sysinfo.h"
#include "ls_reg/warnings.h"
#include "tests/ls_reg/fixture_util.h"

namespace lat {
namespace {

using EnvironmentTest = RuntimeTest;

TEST_F(EnvironmentTest, Switches) {
  struct Case {
    std::vector<Text> arguments;
    bool log, verbose, install;
    Text ip, user;
  } cases[] = {
      {{}, false, false, false, "", ""},
      {{"kunder", "--debug"}, true, true, false, "", ""},
      {{"-install"}, true, true, true, "", ""},
      {{"--DEBUG", "debug", "-Install"}, false, false, false, "", ""},
      {{"-ip", "123.456.789.012.345"}, false, false, false, "123.456.789.012", ""},
      {{"--user", "kari", "--user"}, false, false, false, "", ""},
      {{"--user", "-ip", "10.0.0.1"}, false, false, false, "10.0.0.1", "-ip"},
      {{"-ip", "--debug"}, true, true, false, "--debug", ""},
      {{"--user", std::string(70, 'u')}, false, false, false, "", std::string(63, 'u')},
  };
  for (const Case& c : cases) {
    ResetProcess();
    EXPECT_EQ(ReadSwitches(c.arguments), c.install) << testing::PrintToString(c.arguments);
    EXPECT_EQ(Log().LogToFile, c.log) << testing::PrintToString(c.arguments);
    EXPECT_EQ(Log().VerboseLogging, c.verbose) << testing::PrintToString(c.arguments);
    EXPECT_EQ(IpOverride(), c.ip);
    EXPECT_EQ(UserOverride(), c.user);
  }
}

TEST_F(EnvironmentTest, SettingsFileOfTheWorkingDirectoryWins) {
  std::string per_user = appdata_.string() + "/Korvella/etc/";
  Start({});
  EXPECT_EQ(IniFileName(), per_user + "KORVELLA.INI");
  EXPECT_EQ(IniFolder(), per_user);
  EXPECT_EQ(IniFile::Parse(Read(IniFileName())).Find("FOLDERS", "etc_folder"), per_user);
  EXPECT_FALSE(Log().LogToFile);
  EnvironmentStop();

  ResetProcess();
  Write(work_ / "KORVELLA.INI", "[STANDARD]\r\n");
  Start({});
  EXPECT_EQ(IniFileName(), work_.string() + "/KORVELLA.INI");
  EXPECT_EQ(IniFolder(), work_.string() + "/");
  EXPECT_EQ(FilesInUse(), (std::vector<Text>{work_.string() + "/KORVELLA.INI",
                                             appdata_.string() + "/Korvella/log/latview.log"}));
  EnvironmentStop();
  // "etc" names the folder of the file in use, not the per-user one.
  EXPECT_EQ(IniFile::Parse(Read(work_ / "KORVELLA.INI")).Find("FOLDERS", "etc_folder"),
            work_.string() + "/");
  EXPECT_TRUE(FilesInUse().empty());
  EXPECT_EQ(IniFileName(), "");
  EXPECT_EQ(IniFolder(), "");
  EXPECT_EQ(LogFileName(), "");
}

TEST_F(EnvironmentTest, FirstRunBuildsTheTreeAndInstallRebuildsIt) {
  Write(work_ / "KORVELLA.INI", "[STANDARD]\r\nLogToFile=1\r\n");
  std::string base = appdata_.string() + "/Korvella/";
  fs::path log = base + "log/latview.log";
  auto count = [&](const std::string& prefix) {
    std::vector<std::string> lines = LogMessages(log);
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  Start({"--debug"});
  std::vector<std::string> lines = LogMessages(log);
  ASSERT_GE(lines.size(), kFolderTree.size());
  for (size_t i = 0; i < kFolderTree.size(); ++i) {
    std::string path = base + kFolderTree[i];
    std::replace(path.begin(), path.end(), '\\', '/');
    EXPECT_EQ(lines[i], "Oppretter mappen " + path);
  }
  EXPECT_EQ(count("FEIL: "), 0);
  EnvironmentStop();

  IniFile ini = IniFile::Parse(Read(work_ / "KORVELLA.INI"));
  for (std::string short_name : {"bin", "doc", "etc", "log", "tmp", "export\\html\\varer"}) {
    Text value = ini.Find("FOLDERS", short_name + "_folder").value_or("");
    EXPECT_TRUE(value.size() > 1 && value.back() == '/' && value[value.size() - 2] != '/')
        << short_name << " " << value;
  }

  ResetProcess();
  Start({"-install"});
  EXPECT_EQ(count("FEIL: [mkdirsafe:"), 24);
  EXPECT_EQ(Log().ErrorCount, 24);
  EnvironmentStop();
}

TEST_F(EnvironmentTest, StartAndEndLinesInOrder) {
  Write(work_ / "KORVELLA.INI", "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\n");
  Start({"kunder", "--user", "ola"});
  EXPECT_EQ(Arguments(), (std::vector<Text>{"kunder", "--user", "ola"}));
  EXPECT_TRUE(Log().VerboseLogging);
  std::string ini = work_.string() + "/KORVELLA.INI";
  EnvironmentStop();
  fs::path log = appdata_ / "Korvella" / "log" / "latview.log";
  EXPECT_EQ(LogMessages(log), (std::vector<std::string>{
                                  "START: " + program_.string(),
                                  "INIFIL: " + ini,
                                  "BRUKER: OLA",
                                  "LOGIN: kari  node: node1. IP:",
                                  "Oppdaterer " + ini,
                                  "AVSLUTTER PROGRAM. 0 feilmeldinger og 0 advarsler",
                              }));
}

TEST_F(EnvironmentTest, PlatformTextsEnterAsWindows1252AndStillReachTheirFiles) {
  // A folder whose name Windows-1252 cannot hold whole: the tree and the log are made there.
  const fs::path appdata = root_ / "Åse Ω";
  SetEnv("APPDATA", appdata.string());
  Write(work_ / "KORVELLA.INI", "[STANDARD]\r\nLogToFile=1\r\n");
  std::string user;
  for (int i = 0; i < 70; ++i) user += "å";
  Start({"Ødegård.pdb", "--user", user});
  EXPECT_EQ(Arguments().front(), W("Ødegård.pdb"));
  EXPECT_EQ(UserOverride(), std::string(63, '\xE5'));  // 63 characters, not bytes
  EnvironmentStop();
  const std::vector<std::string> lines = LogMessages(appdata / "Korvella" / "log" / "latview.log");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "BRUKER: " + std::string(63, '\xC5'));
}

TEST_F(EnvironmentTest, LogFlagsFollowSettingsAndSwitches) {
  struct Case {
    const char* settings;
    std::vector<std::string> arguments;
    bool log, verbose;
    size_t lines;  // in the log file after the start
  } cases[] = {
      {"", {"--debug"}, false, true, 0},
      {"LogToFile=0\r\n", {"--debug"}, false, true, 0},
      {"LogToFile=0\r\nVerboseLogging=1\r\n", {}, false, false, 0},
      {"LogToFile=1\r\n", {}, true, false, 3},
      {"LogToFile=1\r\n", {"--debug"}, true, true, 24 + 4},  // the held folder lines too
  };
  fs::path log = appdata_ / "Korvella" / "log" / "latview.log";
  for (const Case& c : cases) {
    ResetProcess();
    fs::remove_all(appdata_ / "Korvella");
    Write(work_ / "KORVELLA.INI", std::string("[STANDARD]\r\n") + c.settings);
    Start(c.arguments);
    EXPECT_EQ(Log().LogToFile, c.log) << c.settings;
    EXPECT_EQ(Log().VerboseLogging, c.verbose) << c.settings;
    EXPECT_EQ(fs::exists(log) ? LogMessages(log).size() : 0, c.lines) << c.settings;
    EnvironmentStop();
  }
}

TEST_F(EnvironmentTest, ReadOnlySettingsAreKeptAndWarnedAboutAtTheEnd) {
  const std::string kSettings = "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\n";
  fs::path ini = work_ / "KORVELLA.INI";
  Write(ini, kSettings);
  ::chmod(ini.c_str(), 0444);  // kept so under root too
  Start({});
  EnvironmentStop();
  EXPECT_EQ(Read(ini), kSettings);
  std::vector<std::string> lines = LogMessages(appdata_ / "Korvella" / "log" / "latview.log");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "ADVARSEL: " + ini.string() + " er skrivebeskyttet og vil ikke bli lagret.");
  EXPECT_EQ(lines.back(), "AVSLUTTER PROGRAM. 0 feilmeldinger og 1 advarsler");
}

TEST_F(EnvironmentTest, FailedWriteBackAtTheEndIsLoggedAndTheRunEnds) {
  fs::path ini = work_ / "KORVELLA.INI";
  Write(ini, "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\n");
  Start({});
  std::string before = Read(ini);
  IniWriteString("FulltNavn", "Kari");
  SetReplaceWriteFaultForTesting(ENOSPC);
  EnvironmentStop();
  EXPECT_EQ(Read(ini), before);
  std::vector<std::string> lines = LogMessages(appdata_ / "Korvella" / "log" / "latview.log");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 4],
            "FEIL: kan ikke lagre filen " + ini.string() + " (" + std::to_string(ENOSPC) + ")");
  EXPECT_EQ(lines[lines.size() - 3], "INI-CRASH i LS_REG");
  EXPECT_EQ(lines.back(), "AVSLUTTER PROGRAM. 1 feilmeldinger og 0 advarsler");
}

TEST_F(EnvironmentTest, StartClearsTheLogAndCleansOnlyWhenAsked) {
  struct Case {
    const char* settings;
    bool cleaned;
  } cases[] = {
      {"DeleteSystemTemporaryFiles=1\r\n", false},
      {"DeleteTemporaryFiles=0\r\nDeleteSystemTemporaryFiles=1\r\n", false},
      {"DeleteTemporaryFiles=1\r\nClearLogFileOnStartup=1\r\n", true},
  };
  fs::path tmp = appdata_ / "Korvella" / "tmp";
  fs::path log = appdata_ / "Korvella" / "log" / "latview.log";
  for (const Case& c : cases) {
    ResetProcess();
    Write(tmp / "old.txt", "x");
    Write(log, "24.12.2026 13:04:05 FEIL: old\r\n");
    Write(work_ / "KORVELLA.INI", std::string("[STANDARD]\r\n") + c.settings);
    Start({});
    EXPECT_EQ(fs::exists(tmp / "old.txt"), !c.cleaned) << c.settings;
    EXPECT_EQ(LogMessages(log).front(),
              c.cleaned ? W(" LOGGFIL TØMT (TextFile.ClearLog).").substr(1) : "FEIL: old");
    EnvironmentStop();
  }
}

// The log is cleared before the clean-up, whose line therefore stays, and the clean-up runs
// before the settings' VerboseLogging is applied: it writes no line per folder or file.
TEST_F(EnvironmentTest, CleanUpAfterClearLogAndBeforeTheSettingsVerbosity) {
  const fs::path tmp = appdata_ / "Korvella" / "tmp";
  const fs::path log = appdata_ / "Korvella" / "log" / "latview.log";
  Write(tmp / "old.txt", "x");
  Write(log, "24.12.2026 13:04:05 FEIL: old\r\n");
  const fs::path ini = work_ / "KORVELLA.INI";
  Write(ini,
        "[STANDARD]\r\nLogToFile=1\r\nClearLogFileOnStartup=1\r\nDeleteTemporaryFiles=1\r\n"
        "VerboseLogging=1\r\n");
  Start({"--user", "ola"});
  EXPECT_TRUE(Log().VerboseLogging);
  EXPECT_FALSE(fs::exists(tmp / "old.txt"));
  EXPECT_EQ(LogMessages(log), (std::vector<std::string>{
                                  W(" LOGGFIL TØMT (TextFile.ClearLog).").substr(1),
                                  "Sletter midlertidige filer opprettet av Korvella programmer",
                                  "START: " + program_.string(),
                                  "INIFIL: " + ini.string(),
                                  "BRUKER: OLA",
                                  "LOGIN: kari  node: node1. IP:",
                              }));
  EnvironmentStop();
}

// A settings file gone by the end of the run is not made again, and is warned about as a
// file that cannot be written.
TEST_F(EnvironmentTest, SettingsFileGoneAtTheEndIsNotRecreated) {
  const fs::path ini = appdata_ / "Korvella" / "etc" / "KORVELLA.INI";
  Write(ini, "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\n");
  Start({});
  ASSERT_EQ(IniFileName(), ini.string());
  IniWriteString("FulltNavn", "Kari");
  fs::remove(ini);
  EnvironmentStop();
  EXPECT_FALSE(fs::exists(ini));
  const std::vector<std::string> lines = LogMessages(appdata_ / "Korvella" / "log" / "latview.log");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "ADVARSEL: " + ini.string() + " er skrivebeskyttet og vil ikke bli lagret.");
  EXPECT_EQ(lines.back(), "AVSLUTTER PROGRAM. 0 feilmeldinger og 1 advarsler");
}

// A database may come with anything named KORVELLA.INI beside it; only a regular file is
// taken, and what lies behind anything else is never read or written.
TEST_F(EnvironmentTest, WorkingDirectorySettingsOnlyAsTheUsersOwnRegularFile) {
  fs::path per_user = appdata_ / "Korvella" / "etc" / "KORVELLA.INI";
  Write(per_user, "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\n");
  fs::path local = work_ / "KORVELLA.INI";
  fs::path victim = root_ / "victim.ini";
  const std::string kVictim = "[STANDARD]\r\nDeleteTemporaryFiles=1\r\n";
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"link", [&] { fs::create_symlink(victim, local); }},
      {"FIFO", [&] { ::mkfifo(local.c_str(), 0644); }},
      {"folder", [&] { fs::create_directory(local); }},
      {"link to a device", [&] { fs::create_symlink("/dev/zero", local); }},
  };
  for (const Case& c : cases) {
    ResetProcess();
    fs::remove_all(local);
    Write(victim, kVictim);
    c.make();
    const auto kind = fs::symlink_status(local).type();
    Start({});
    EXPECT_EQ(IniFileName(), per_user.string()) << c.what;
    EnvironmentStop();
    EXPECT_EQ(Read(victim), kVictim) << c.what;
    EXPECT_EQ(fs::symlink_status(local).type(), kind) << c.what;
    std::vector<std::string> lines = LogMessages(appdata_ / "Korvella" / "log" / "latview.log");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "ADVARSEL: " + local.string() +
                            " er ikke en vanlig fil eid av brukeren og blir ikke brukt."),
              lines.end())
        << c.what;
    EXPECT_EQ(lines.back(), "AVSLUTTER PROGRAM. 0 feilmeldinger og 1 advarsler") << c.what;
    fs::remove(appdata_ / "Korvella" / "log" / "latview.log");
  }
}

// An administrator's shared settings file in the working directory is read, its log with it,
// but never written back, and its keys that delete files are not obeyed.
TEST_F(EnvironmentTest, AnotherUsersSettingsAreOnlyRead) {
  const fs::path ini = work_ / "KORVELLA.INI";
  const std::string kSettings =
      "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\nClearLogFileOnStartup=1\r\n"
      "DeleteTemporaryFiles=1\r\n";
  Write(ini, kSettings);
  const fs::path tmp = appdata_ / "Korvella" / "tmp";
  const fs::path log = appdata_ / "Korvella" / "log" / "latview.log";
  Write(tmp / "old.txt", "x");
  Write(log, "24.12.2026 13:04:05 FEIL: old\r\n");
  SetRunningUserIdForTesting(::geteuid() + 1);
  Start({});
  EXPECT_EQ(IniFileName(), ini.string());
  EXPECT_TRUE(Log().LogToFile);
  const std::string warning =
      ini.string() + W(" eies av en annen bruker og blir bare lest: den lagres ikke, og loggen og "
                       "midlertidige filer slettes ikke.");
  EXPECT_EQ(UserWarnings(), std::vector<Text>{warning});
  IniWriteString("FulltNavn", "Kari");
  EnvironmentStop();
  EXPECT_EQ(Read(ini), kSettings);
  EXPECT_TRUE(fs::exists(tmp / "old.txt"));
  const std::vector<std::string> lines = LogMessages(log);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "FEIL: old");
  EXPECT_EQ(lines[2], "INIFIL: " + ini.string());
  EXPECT_EQ(lines[3], "ADVARSEL: " + warning);
  EXPECT_EQ(lines.back(), "AVSLUTTER PROGRAM. 0 feilmeldinger og 1 advarsler");
}

// Settings that cannot be taken as written are said to the user (UserWarnings), each once: a
// file passed over, one too large to read, a log folder elsewhere, a "tmp" folder that is no
// temporary folder. A log folder elsewhere is neither made, nor cleared, nor written.
TEST_F(EnvironmentTest, SettingsPassedOverAreSaidOnce) {
  const fs::path local = work_ / "KORVELLA.INI";
  const fs::path per_user = appdata_ / "Korvella" / "etc" / "KORVELLA.INI";
  const std::string base = appdata_.string() + "/Korvella/";
  const fs::path other = root_ / "other";
  const std::string kOtherLog = "the other program's log\n";
  struct Case {
    const char* what;
    std::function<void()> make;
    std::vector<std::string> warnings;
  } cases[] = {
      {"a link",
       [&] { fs::create_symlink(root_ / "victim.ini", local); },
       {local.string() + " er ikke en vanlig fil eid av brukeren og blir ikke brukt."}},
      {"too large",
       [&] { Write(per_user, "[STANDARD]\r\n" + std::string(kMaxSettingsBytes, '\n')); },
       {"innstillingsfilen " + per_user.string() + W(" kan ikke leses (større enn 1048576 byte) ") +
        "og blir ikke lagret."}},
      {"log and tmp elsewhere",
       [&] {
         Write(local,
               "[STANDARD]\r\nClearLogFileOnStartup=1\r\nDeleteTemporaryFiles=1\r\n"
               "[FOLDERS]\r\nlog_folder=" +
                   other.string() + "/\r\ntmp_folder=" + base + "tmp/../data/\r\n");
       },
       {"loggmappen " + other.string() + "/ ligger utenfor " + base +
            W(" og blir ikke brukt; loggen skrives i ") + base + "log/",
        base + W("tmp/../data/ er ikke en midlertidig mappe og blir ikke tømt.")}},
      {"log folder made outside",
       [&] { Write(local, "[FOLDERS]\r\nlog_folder=" + base + "../../other/made/\r\n"); },
       {"loggmappen " + base + "../../other/made/ ligger utenfor " + base +
        W(" og blir ikke brukt; loggen skrives i ") + base + "log/"}},
  };
  for (const Case& c : cases) {
    ResetProcess();
    fs::remove_all(local);
    fs::remove_all(appdata_ / "Korvella");
    Write(other / "latview.log", kOtherLog);
    Write(appdata_ / "Korvella" / "data" / "keep.txt", "x");
    fs::create_directories(appdata_ / "Korvella" / "tmp");
    c.make();
    Start({});
    EXPECT_EQ(UserWarnings(), std::vector<Text>(c.warnings.begin(), c.warnings.end())) << c.what;
    EnvironmentStop();
    EXPECT_EQ(Read(other / "latview.log"), kOtherLog) << c.what;
    EXPECT_FALSE(fs::exists(other / "made")) << c.what;
    EXPECT_EQ(Read(appdata_ / "Korvella" / "data" / "keep.txt"), "x") << c.what;
  }
}

// A settings file that could not be read is not written back at the end either, and the stop
// claims neither an update nor a read-only file.
TEST_F(EnvironmentTest, SettingsNotReadWholeAreNotWrittenAtTheEnd) {
  fs::path ini = appdata_ / "Korvella" / "etc" / "KORVELLA.INI";
  Write(ini, "[STANDARD]\r\nLogToFile=1\r\n");
  SetSettingsOpenFaultForTesting(EACCES);
  Start({"--debug"});
  EnvironmentStop();
  EXPECT_EQ(Read(ini), "[STANDARD]\r\nLogToFile=1\r\n");
}

// lattisan: no folder tree, no write-back, no clean-up, and its log only when the settings ask
// for one and its folder is there.
TEST_F(EnvironmentTest, AProgramThatWritesNothingWritesOnlyItsLog) {
  const std::string kSettings =
      "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\nClearLogFileOnStartup=1\r\n"
      "DeleteTemporaryFiles=1\r\nDeleteSystemTemporaryFiles=1\r\n";
  fs::path ini = work_ / "KORVELLA.INI";
  fs::path korvella = appdata_ / "Korvella";
  fs::path temp = root_ / "temp";
  Write(temp / "keep.txt", "x");
  SetEnv("TEMP", temp.string());
  for (bool log_folder : {false, true}) {
    ResetProcess();
    fs::remove_all(korvella);
    if (log_folder) fs::create_directories(korvella / "log");
    Write(ini, kSettings);
    SetProgramFilePathForTesting((root_ / "opt" / "bin" / "lattisan").string());
    SetWritesNothing(true);
    Start({"-install"});
    EXPECT_EQ(Log().LogToFile, log_folder);
    EnvironmentStop();
    EXPECT_EQ(Read(ini), kSettings);
    EXPECT_TRUE(fs::exists(temp / "keep.txt"));
    std::vector<fs::path> made;
    for (const auto& entry : fs::recursive_directory_iterator(appdata_)) made.push_back(entry);
    std::sort(made.begin(), made.end());
    if (!log_folder) {
      EXPECT_TRUE(made.empty()) << testing::PrintToString(made);
      continue;
    }
    fs::path log = korvella / "log" / "lattisan.log";
    EXPECT_EQ(made, (std::vector<fs::path>{korvella, korvella / "log", log}));
    std::vector<std::string> lines = LogMessages(log);
    EXPECT_EQ(lines.front(), W(" LOGGFIL TØMT (TextFile.ClearLog).").substr(1));
    EXPECT_EQ(lines.back(), "AVSLUTTER PROGRAM. 0 feilmeldinger og 0 advarsler");
  }
}

}  // namespace
}  // namespace lat

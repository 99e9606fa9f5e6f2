#include "ls_reg/settings.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <functional>

#include "common/textfil.h"
#include "ls_reg/ini_file.h"
#include "ls_reg/platform.h"
#include "ls_reg/replace_file.h"
#include "tests/ls_reg/fixture_util.h"

namespace lat {
namespace {

using IniFileTest = RuntimeTest;
using SettingsTest = RuntimeTest;

const std::string kSample =
    "; written by hand\n"
    "\n"
    "[Standard]\n"
    "LogToFile = 1\n"
    "FulltNavn=" +
    W("Kåre Ødegård") +
    "\n"
    "a line of its own\n"
    "\n"
    "[FOLDERS]\n"
    "# the log\n"
    "log_folder=/var/log/x/\n"
    "\n"
    "[empty]\n";

TEST_F(IniFileTest, WritesBackEveryLineAsRead) {
  std::string crlf;
  for (char c : kSample) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(IniFile::Parse(kSample).Serialize(), kSample);
  EXPECT_EQ(IniFile::Parse(crlf).Serialize(), crlf);
  EXPECT_EQ(IniFile::Parse("[S]\r\nk=v").Serialize(), "[S]\r\nk=v\r\n");
  EXPECT_EQ(IniFile::Parse("").Serialize(), "");
}

TEST_F(IniFileTest, FindsWithoutRegardToCase) {
  IniFile ini = IniFile::Parse("x=before any section\n" + kSample);
  struct Case {
    const char* section;
    const char* key;
    std::optional<Text> value;
  } cases[] = {
      {"STANDARD", "logtofile", "1"},
      {"standard", "FULLTNAVN", W("Kåre Ødegård")},
      {"Folders", "LOG_FOLDER", "/var/log/x/"},
      {"FOLDERS", "# the log", std::nullopt},
      {"STANDARD", "a line of its own", std::nullopt},
      {"empty", "x", std::nullopt},
      {"", "x", std::nullopt},
      {"missing", "LogToFile", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ini.Find(c.section, c.key), c.value) << c.key;
}

TEST_F(IniFileTest, SetReplacesInPlaceOrAddsAtTheEndOfTheSection) {
  IniFile ini = IniFile::Parse(kSample);
  ini.Set("STANDARD", "logtofile", "0");
  ini.Set("standard", "VerboseLogging", "1");
  ini.Set("empty", "k", "v");
  ini.Set("New", "key", W("blå"));
  std::string expected =
      "; written by hand\n\n[Standard]\nLogToFile =0\nFulltNavn=" + W("Kåre Ødegård") +
      "\nVerboseLogging=1\na line of its own\n\n[FOLDERS]\n# the log\nlog_folder=/var/log/x/\n"
      "\n[empty]\nk=v\n[New]\nkey=" +
      W("blå") + "\n";
  EXPECT_EQ(ini.Serialize(), expected);
}

TEST_F(SettingsTest, ReadsBooleansAndIntegersAsNumbers) {
  Write(root_ / "KORVELLA.INI",
        "[STANDARD]\none=1\nseven=7\nzero=0\nja=ja\nblank= 1 \nneg=-5\nplus=+3\n"
        "junk=12abc\nhuge=99999999999\nempty=\nplusminus=+-2\n");
  SettingsHere();
  struct Case {
    const char* key;
    bool flag;
    int32_t number;
  } cases[] = {
      {"one", true, 1},     {"seven", true, 7}, {"zero", false, 0},  {"ja", false, 0},
      {"absent", false, 0}, {"blank", true, 1}, {"neg", true, -5},   {"plus", true, 3},
      {"junk", false, 0},   {"huge", false, 0}, {"empty", false, 0}, {"plusminus", false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniReadBool(c.key), c.flag) << c.key;
    EXPECT_EQ(IniReadInteger(c.key), c.number) << c.key;
  }
}

TEST_F(SettingsTest, SectionNamesAreCutTo63Characters) {
  SettingsHere();
  std::string name70(70, 'S');
  SelectSection(name70);
  EXPECT_EQ(CurrentSection(), std::string(63, 'S'));
  IniWriteString("Key", "v");
  SelectSection(std::string(63, 's'));
  EXPECT_EQ(IniReadString("KEY"), "v");
  ResetSection();
  EXPECT_EQ(CurrentSection(), "STANDARD");
  EXPECT_EQ(IniReadString("Key"), "");
}

// Keys and values are texts of at most 255 characters, read from the file or written.
TEST_F(SettingsTest, KeysAndValuesAreCutTo255Characters) {
  const std::string k255(255, 'k');
  Write(root_ / "KORVELLA.INI", "[STANDARD]\nlang=" + std::string(300, 'w') + "\n");
  SettingsHere();
  EXPECT_EQ(IniReadString("lang"), std::string(255, 'w'));
  IniWriteString("skrevet", std::string(300, 'v'));
  EXPECT_EQ(IniReadString("skrevet"), std::string(255, 'v'));
  IniWriteString(k255 + "overskudd", "x");
  EXPECT_EQ(IniReadString(k255), "x");
  EXPECT_EQ(IniReadString(k255 + "annet"), "x");
  SaveSettings();
  const std::string saved = Read(root_ / "KORVELLA.INI");
  EXPECT_NE(saved.find("skrevet=" + std::string(255, 'v') + "\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\n" + k255 + "=x\n"), std::string::npos) << saved;
}

// The file at the name is replaced, keeping its mode; a link at the name is replaced too, from
// wherever the settings came: what it names is never written.
TEST_F(SettingsTest, SaveReplacesTheFileItselfKeepingItsMode) {
  const std::string kOld = "; keep me\r\n[STANDARD]\r\nLogToFile=0\r\n";
  const std::string kNew =
      "; keep me\r\n[STANDARD]\r\nLogToFile=1\r\n[FOLDERS]\r\nlog_folder=/x/\r\n";
  const fs::path ini = root_ / "KORVELLA.INI";
  const fs::path real = root_ / "real.ini";
  for (bool link : {false, true}) {
    fs::remove(ini);
    Write(link ? real : ini, kOld);
    ::chmod((link ? real : ini).c_str(), 0640);
    if (link) fs::create_symlink(real, ini);
    SettingsHere();
    IniWriteString("LogToFile", "1");
    SelectSection("FOLDERS");
    IniWriteString("log_folder", "/x/");
    ResetSection();
    EXPECT_TRUE(SaveSettings()) << link;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ini))) << link;
    EXPECT_EQ(Read(ini), kNew) << link;
    if (link) {
      EXPECT_EQ(Read(real), kOld);
    } else {
      EXPECT_EQ(fs::status(ini).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()),
            4);  // no temporary file left
}

// Read-only is the owner's write bit, whoever runs the program: root included.
TEST_F(SettingsTest, ReadOnlyOrUnloadedSettingsAreNeverWritten) {
  fs::path ini = root_ / "KORVELLA.INI";
  const std::string kOld = "[STANDARD]\r\nLogToFile=0\r\n";
  Write(ini, kOld);
  EXPECT_FALSE(IsMarkedReadOnly(ini.string()));
  EXPECT_FALSE(IsMarkedReadOnly((root_ / "absent.ini").string()));  // absent: created later
  ::chmod(ini.c_str(), 0444);
  EXPECT_TRUE(IsMarkedReadOnly(ini.string()));

  SettingsHere();
  IniWriteString("LogToFile", "1");
  EXPECT_TRUE(SaveSettings());
  EXPECT_EQ(Read(ini), kOld);

  ::chmod(ini.c_str(), 0644);
  ReleaseSettings();
  EXPECT_TRUE(SaveSettings());
  EXPECT_EQ(Read(ini), kOld);
}

ino_t Inode(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(SettingsTest, WrittenBackOnlyWhenChanged) {
  fs::path ini = root_ / "KORVELLA.INI";
  Write(ini, "[STANDARD]\nLogToFile=0");  // no line end: its write-back would differ
  SettingsHere();
  ino_t first = Inode(ini);
  IniWriteString("LogToFile", "0");
  EXPECT_TRUE(SaveSettings());
  EXPECT_EQ(Inode(ini), first);
  EXPECT_EQ(Read(ini), "[STANDARD]\nLogToFile=0");

  IniWriteString("LogToFile", "1");
  EXPECT_TRUE(SaveSettings());
  ino_t second = Inode(ini);
  EXPECT_NE(second, first);
  EXPECT_EQ(Read(ini), "[STANDARD]\nLogToFile=1\n");
  EXPECT_TRUE(SaveSettings());
  EXPECT_EQ(Inode(ini), second);

  ReleaseSettings();
  fs::path absent = root_ / "absent.ini";
  IniFileName() = absent.string();
  LoadSettings();
  EXPECT_TRUE(SaveSettings());
  EXPECT_FALSE(fs::exists(absent));  // nothing to hold yet
}

// Whatever stands at the name, loading it returns at once, holds no more than the bound, and
// the file is never written back.
TEST_F(SettingsTest, FileNotReadWholeIsEmptyAndNeverWritten) {
  fs::path log = LogHere();
  const std::string kKeys = "[STANDARD]\r\nLogToFile=1\r\n";
  fs::path ini = root_ / "KORVELLA.INI";
  std::string big = kKeys + std::string(kMaxSettingsBytes, '\n');
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string reason;
  } cases[] = {
      {"FIFO", [&] { ::mkfifo(ini.c_str(), 0644); }, "ikke en vanlig fil"},
      {"folder", [&] { fs::create_directory(ini); }, "ikke en vanlig fil"},
      {"link to a device", [&] { fs::create_symlink("/dev/zero", ini); }, "ikke en vanlig fil"},
      {"over the bound", [&] { Write(ini, big); }, W("større enn 1048576 byte")},
      {"sparse, huge",
       [&] {
         Write(ini, kKeys);
         fs::resize_file(ini, uint64_t{8} << 30);
       },
       W("større enn 1048576 byte")},
      {"unreadable",
       [&] {
         Write(ini, kKeys);
         ::chmod(ini.c_str(), 0200);
         SetSettingsOpenFaultForTesting(EACCES);
       },
       "feil " + std::to_string(EACCES)},
  };
  for (const Case& c : cases) {
    fs::remove_all(ini);
    c.make();
    const auto kind = fs::symlink_status(ini).type();
    const bool small = kind == fs::file_type::regular && fs::file_size(ini) < 2 * kMaxSettingsBytes;
    const std::string before = small ? Read(ini) : "";
    const ino_t inode = Inode(ini);
    IniFileName() = ini.string();
    LoadSettings();
    SetSettingsOpenFaultForTesting(0);
    EXPECT_FALSE(SettingsReadWhole()) << c.what;
    EXPECT_FALSE(IniReadBool("LogToFile")) << c.what;
    IniWriteString("LogToFile", "0");
    EXPECT_TRUE(SaveSettings()) << c.what;
    EXPECT_EQ(fs::symlink_status(ini).type(), kind) << c.what;
    EXPECT_EQ(Inode(ini), inode) << c.what;
    ::chmod(ini.c_str(), 0644);
    if (small) {
      EXPECT_EQ(Read(ini), before) << c.what;
    }
    EXPECT_EQ(LogMessages(log).back(), "ADVARSEL: innstillingsfilen " + ini.string() +
                                           " kan ikke leses (" + c.reason +
                                           ") og blir ikke lagret.")
        << c.what;
  }
  fs::remove_all(ini);
  Write(ini, kKeys + std::string(kMaxSettingsBytes - kKeys.size(), '\n'));  // at the bound
  LoadSettings();
  EXPECT_TRUE(SettingsReadWhole());
  EXPECT_TRUE(IniReadBool("LogToFile"));
}

// The working directory's file may have come from anyone: it is read only as the user's own
// regular file, and a link put in its place later is replaced, never written through.
TEST_F(SettingsTest, WorkingDirectoryFileIsNeverFollowed) {
  fs::path victim = root_ / "victim.txt";
  Write(victim, "keep");
  fs::path ini = root_ / "KORVELLA.INI";
  IniFileName() = ini.string();

  fs::create_symlink(victim, ini);
  LoadSettings(SettingsOrigin::kWorkingDirectory);
  EXPECT_FALSE(SettingsReadWhole());
  fs::remove(ini);

  Write(ini, "[STANDARD]\nLogToFile=1\n");
  SetRunningUserIdForTesting(::geteuid() + 1);
  LoadSettings(SettingsOrigin::kWorkingDirectory);
  EXPECT_FALSE(SettingsReadWhole());
  SetRunningUserIdForTesting(std::nullopt);

  LoadSettings(SettingsOrigin::kWorkingDirectory);
  ASSERT_TRUE(SettingsReadWhole());
  fs::remove(ini);
  fs::create_symlink(victim, ini);
  IniWriteString("LogToFile", "0");
  EXPECT_TRUE(SaveSettings());
  EXPECT_EQ(Read(victim), "keep");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ini)));
  EXPECT_EQ(Read(ini), "[STANDARD]\nLogToFile=0\n");
}

TEST_F(SettingsTest, FailedWriteBackKeepsTheOldFileAndIsLogged) {
  fs::path log = LogHere();
  const std::string kOld = "[STANDARD]\r\nLogToFile=0\r\n";
  struct Case {
    fs::path ini;
    int32_t fault;  // 0: the folder itself is missing
    int32_t code;
  } cases[] = {
      {root_ / "full" / "KORVELLA.INI", ENOSPC, ENOSPC},
      {root_ / "missing" / "KORVELLA.INI", 0, ENOENT},
  };
  Write(cases[0].ini, kOld);
  for (const Case& c : cases) {
    SettingsHere();
    IniFileName() = c.ini.string();
    LoadSettings();
    IniWriteString("LogToFile", "1");
    SetReplaceWriteFaultForTesting(c.fault);
    EXPECT_FALSE(SaveSettings());
    SetReplaceWriteFaultForTesting(0);
    EXPECT_EQ(LogMessages(log).back(),
              "FEIL: kan ikke lagre filen " + c.ini.string() + " (" + std::to_string(c.code) + ")");
  }
  EXPECT_EQ(Read(cases[0].ini), kOld);
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "full"), fs::directory_iterator()), 1);
  EXPECT_EQ(Log().ErrorCount, 2);
}

}  // namespace
}  // namespace lat

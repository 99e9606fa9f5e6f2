#include "latapi/open.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include "latapi/database_file.h"
#include "latapi/io_errors.h"
#include "latapi/skeleton.h"
#include "tests/latapi/open_fixture.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_db.h"

namespace lat {
namespace {

using ::testing::ElementsAre;
using ::testing::IsSubsetOf;

class OpenTest : public OpenFixture {
 protected:
  void SetUp() override {
    OpenFixture::SetUp();
    fs_.Install();
  }

  // A small database that is more than its root: "System", and "Data" holding "Row".
  void Existing(const Text& name) {
    DatabaseFile seed;
    ASSERT_TRUE(testing::AttachNewDatabase(seed, name));
    testing::BuildTree(seed, "System\nData\n  Row\n");
  }

  // The failed state: nothing attached, reads and moves answer -1 without touching a file.
  void ExpectFailedState(DatabaseFile& db) {
    EXPECT_FALSE(db.IsOpen());
    int32_t reads = fs_.reads();
    int32_t writes = fs_.writes();
    uint8_t byte = 0;
    EXPECT_EQ(db.Datapointer.MoveDown(), -1);
    EXPECT_EQ(db.Datapointer.Load(0), -1);
    EXPECT_EQ(db.ReadBytes(&byte, 1), -1);
    EXPECT_EQ(db.WriteBytes(&byte, 1), -1);
    EXPECT_EQ(fs_.reads(), reads);
    EXPECT_EQ(fs_.writes(), writes);
  }

  testing::MemoryFileSystem fs_;
  DatabaseFile db_;
};

TEST_F(OpenTest, VerboseFirstOpenLogsItsStepsInOrder) {
  Existing("base.pdb");
  Settings("[LATTISAN-SERVER]\nAutoCreateDatabase=1\nReadOnlyDatabase=1\n");
  Log().VerboseLogging = true;
  Open(db_, "base.pdb");
  EXPECT_THAT(
      LogMessages(),
      ElementsAre("LATAPI: Verbose logging enabled.",
                  "LATAPI: Database filename is set to base.pdb",
                  "LATAPI: AutoCreate Database enabled.", "LATAPI: Database is READONLY.",
                  "LATAPI: trying to open database", "LATAPI: database opened with no errors",
                  "LATAPI: FILENAME:base.pdb TASK:open database"));
  EXPECT_EQ(db_.Datapointer.ReadHeader(), "Row");
  EXPECT_EQ(Log().ErrorCount, 0);
}

TEST_F(OpenTest, WithoutServerSectionNothingIsCreatedOrCopied) {
  Settings("[STANDARD]\nLogToFile=1\n");
  Open(db_, "missing.pdb");
  ExpectFailedState(db_);
  EXPECT_FALSE(fs_.Has("missing.pdb"));
  EXPECT_EQ(db_.LastError, 0);
  EXPECT_TRUE(Logged("LATAPI: Did NOT creating database missing.pdb"));
  EXPECT_EQ(Log().ErrorCount, 0);

  // An existing file holding only its root opens read and write and gets the full skeleton.
  fs_.SetContents("root.pdb", RootOnly());
  Open(db_, "root.pdb");
  EXPECT_TRUE(db_.IsOpen());
  EXPECT_FALSE(ReadOnlyDatabase());
  EXPECT_EQ(fs_.Contents("root.pdb").size(), 20684u);
  EXPECT_FALSE(fs_.Has("root.pdb.backup"));
  EXPECT_EQ(db_.Datapointer.ReadHeader(), kPlaceholderLine);
}

TEST_F(OpenTest, CursorEndsOnTheFirstRecordOfData) {
  Settings("[LATTISAN-SERVER]\n");
  struct Case {
    const char* outline;
    const char* expected;  // the name under the cursor; "" for the root
  } cases[] = {
      {"System\nData\n  Row\n  Next\n", "Row"},
      {"System\n  Data\n    Deep\n", "Deep"},  // found by name wherever it is
      {"System\nData\n", "Data"},              // no sub-list: stays on "Data"
      {"System\nOther\n", ""},                 // no "Data": back where the search began
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outline);
    {
      DatabaseFile seed;
      ASSERT_TRUE(testing::AttachNewDatabase(seed, "base.pdb"));
      testing::BuildTree(seed, c.outline);
    }
    Open(db_, "base.pdb");
    EXPECT_EQ(db_.Datapointer.ReadHeader(), c.expected);
    EXPECT_EQ(db_.PositionStack.Count, 0);
  }
  EXPECT_EQ(db_.Datapointer.Current.Pos(), 0);
}

TEST_F(OpenTest, AutoCreateWhileReadOnlyLeavesOnlyTheRoot) {
  Settings("[LATTISAN-SERVER]\nAutoCreateDatabase=1\nReadOnlyDatabase=1\n");
  Open(db_, "new.pdb");
  EXPECT_EQ(fs_.Contents("new.pdb"), RootOnly());
  EXPECT_TRUE(db_.IsOpen());
  EXPECT_TRUE(ReadOnlyDatabase());
  EXPECT_EQ(db_.Datapointer.Current.Pos(), 0);
  EXPECT_THAT(std::vector<Text>({"LATAPI: creating file new.pdb",
                                 "LATAPI: FILENAME:new.pdb TASK:create database",
                                 "LATAPI: FILENAME:new.pdb TASK:write in database"}),
              IsSubsetOf(LogMessages()));
}

TEST_F(OpenTest, ReadOnlyRetryAfterAccessDenied) {
  Existing("base.pdb");
  std::string before = fs_.Contents("base.pdb");
  fs_.DenyReadWrite("base.pdb");
  Settings("[LATTISAN-SERVER]\n");
  Open(db_, "base.pdb");
  EXPECT_TRUE(db_.IsOpen());
  EXPECT_EQ(db_.LastError, 0);
  EXPECT_TRUE(ReadOnlyDatabase());
  EXPECT_EQ(Log().ErrorCount, 1);
  EXPECT_THAT(
      LogMessages(),
      ElementsAre("LATAPI: Database filename is set to base.pdb",
                  W("LATAPI: ERROR opening file. System reported error: 5 Ikke tilgang til "
                    "fil/mappe"),
                  "LATAPI: trying to open database in Read Only Mode",
                  "LATAPI: Success opening file.", "LATAPI: FILENAME:base.pdb TASK:open database"));
  EXPECT_EQ(db_.Datapointer.ReadHeader(), "Row");
  db_.Datapointer.SetHeader("Changed");
  EXPECT_EQ(fs_.Contents("base.pdb"), before);

  // Read-only stays the process's access mode: the next open asks for nothing more.
  fs_.SetContents("other.pdb", RootOnly());
  fs_.DenyReadWrite("other.pdb");
  DatabaseFile other;
  Open(other, "other.pdb");
  EXPECT_TRUE(other.IsOpen());
  EXPECT_EQ(Log().ErrorCount, 1);
}

TEST_F(OpenTest, FailuresLeaveTheFailedState) {
  // Refuses every open of one file, whatever the access asked for.
  class DenyingFileSystem : public testing::MemoryFileSystem {
   public:
    int32_t OpenExisting(const Text& name, AccessMode mode, std::unique_ptr<File>* file) override {
      return name == refused ? 5 : MemoryFileSystem::OpenExisting(name, mode, file);
    }
    Text refused;
  };
  const Text kDenied = W("5 Ikke tilgang til fil/mappe");
  struct Case {
    const char* what;
    std::function<void(DenyingFileSystem&)> arrange;
    int32_t last_error;
    int32_t errors;
    std::vector<Text> lines;
    bool file_left;
  } cases[] = {
      {"vanishes before the open",
       [](auto& fs) {
         fs.SetContents("x.pdb", RootOnly());
         fs.VanishBeforeOpen("x.pdb");
       },
       2,
       1,
       {"LATAPI: ERROR opening file. System reported error: 2 Filen fins ikke"},
       false},
      {"denied read-only too",
       [](auto& fs) {
         fs.SetContents("x.pdb", RootOnly());
         fs.refused = "x.pdb";
       },
       5,
       1,
       {"LATAPI: ERROR opening file. System reported error: " + kDenied,
        "LATAPI: trying to open database in Read Only Mode",
        "LATAPI: retry opening file ERROR:" + kDenied},
       true},
      {"creation denied",
       [](auto& fs) { fs.DenyReadWrite("x.pdb"); },
       5,
       1,
       {"LATAPI: creating file x.pdb",
        "LATAPI: ERROR " + kDenied + " FILENAME:x.pdb TASK:create database CODE POSITION:7"},
       false},
      {"root not written",
       [](auto& fs) { fs.FailWrites(29); },
       29,
       1,
       {"LATAPI: creating file x.pdb", "LATAPI: FILENAME:x.pdb TASK:create database",
        "LATAPI: ERROR 29 Skrivefeil FILENAME:x.pdb TASK:write in database CODE POSITION:8"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.emplace();
    DenyingFileSystem fs;
    fs.Install();
    Settings("[LATTISAN-SERVER]\nAutoCreateDatabase=1\n");
    Existing("open.pdb");
    DatabaseFile db;
    Open(db, "open.pdb");  // a file still open must not stay readable after the failure
    ASSERT_TRUE(db.IsOpen());
    c.arrange(fs);
    log_.emplace();
    Open(db, "x.pdb");
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.LastError, c.last_error);
    EXPECT_EQ(Log().ErrorCount, c.errors);
    std::vector<Text> lines = LogMessages();
    lines.erase(lines.begin());  // "Database filename is set to"
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(fs.Has("x.pdb"), c.file_left);
    EXPECT_FALSE(ReadOnlyDatabase());
    int32_t reads = fs.reads();
    EXPECT_EQ(db.Datapointer.MoveDown(), -1);
    EXPECT_EQ(db.Datapointer.ReadHeader(), "");
    EXPECT_EQ(fs.reads(), reads);
  }
}

TEST_F(OpenTest, BackupIsCopiedInPiecesOf8193) {
  std::string source(20000, '\0');
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>(i * 7 + i / 256);
  fs_.SetContents("big.pdb", source);
  db_.FileName = "big.pdb";
  MakeBackup(db_);
  EXPECT_EQ(fs_.Contents("big.pdb.backup"), source);
  EXPECT_THAT(fs_.write_positions(), ElementsAre(0, 8193, 16386));  // 8193, 8193 and 3614
  EXPECT_EQ(db_.LastError, 0);
  EXPECT_THAT(LogMessages(),
              ElementsAre("LATAPI: FILENAME:big.pdb TASK:creating backupfile (reset)",
                          "LATAPI: FILENAME:big.pdb TASK:creating backupfile (rewrite)",
                          "LATAPI: FILENAME:big.pdb TASK:closing file"));
}

TEST_F(OpenTest, BackupOnlyOfAnExistingFileWithoutBackupInItsName) {
  Settings("[LATTISAN-SERVER]\nCreateBackup=1\nAutoCreateDatabase=1\n");
  struct Case {
    const char* name;
    bool exists;
    OpenPolicy policy;
    bool copied;
  } cases[] = {
      {"base.pdb", true, OpenPolicy::kAsSettingsSay, true},
      {"old.backup.pdb", true, OpenPolicy::kAsSettingsSay, false},
      {"new.pdb", false, OpenPolicy::kAsSettingsSay, false},
      {"linked.pdb", true, OpenPolicy::kExistingOnly, false},
      {"viewed.pdb", true, OpenPolicy::kViewOnly, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.exists) Existing(c.name);
    std::string before = c.exists ? fs_.Contents(c.name) : "";
    DatabaseFile db;
    Open(db, c.name, c.policy);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(fs_.Has(Text(c.name) + ".backup"), c.copied);
    if (c.copied) {
      EXPECT_EQ(fs_.Contents(Text(c.name) + ".backup"), before);
    }
  }
}

// A backup that cannot be made whole is reported and counted, and leaves no copy of its own
// behind: neither the fresh file it was written to nor anything at the backup's name.
TEST_F(OpenTest, BackupThatFailsLeavesNoCopy) {
  const Text fresh = "big.pdb.backup.~" + Dec(static_cast<int32_t>(::getpid()));
  const std::string kReset = "LATAPI: FILENAME:big.pdb TASK:creating backupfile (reset)";
  const std::string kRewrite = "LATAPI: FILENAME:big.pdb TASK:creating backupfile (rewrite)";
  struct Case {
    const char* what;
    std::function<void(testing::MemoryFileSystem&)> fault;
    std::vector<std::string> lines;
  } cases[] = {
      {"the copy cannot be created",
       [&](testing::MemoryFileSystem& files) { files.DenyReadWrite(fresh); },
       {kReset,
        "LATAPI: ERROR 5 Ikke tilgang til fil/mappe FILENAME:big.pdb TASK:creating backupfile "
        "(rewrite) CODE POSITION:2"}},
      {"a piece cannot be written",
       [](testing::MemoryFileSystem& files) { files.FailWrites(29); },
       {kReset, kRewrite,
        "LATAPI: ERROR 29 Skrivefeil FILENAME:big.pdb TASK:write error CODE POSITION:3"}},
      {"the copy cannot be put in place",
       [](testing::MemoryFileSystem& files) { files.SetSpecial("big.pdb.backup", kIsFolder); },
       {kReset, kRewrite,
        "LATAPI: ERROR 5 Ikke tilgang til fil/mappe FILENAME:big.pdb TASK:closing file CODE "
        "POSITION:4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MemoryFileSystem files;  // installed for this case only
    files.Install();
    log_.emplace();
    files.SetContents("big.pdb", std::string(20000, 'x'));
    c.fault(files);
    DatabaseFile db;
    db.FileName = "big.pdb";
    MakeBackup(db);
    EXPECT_EQ(LogMessages(), std::vector<Text>(c.lines.begin(), c.lines.end()));
    EXPECT_EQ(Log().ErrorCount, 1);
    EXPECT_FALSE(files.Has(fresh));
    EXPECT_FALSE(files.Has("big.pdb.backup"));
    EXPECT_EQ(files.Contents("big.pdb"), std::string(20000, 'x'));
  }
}

TEST_F(OpenTest, FailedBackupDoesNotStopTheOpen) {
  Existing("base.pdb");
  Settings("[LATTISAN-SERVER]\nCreateBackup=1\n");
  fs_.FailWrites(29);
  Open(db_, "base.pdb");
  EXPECT_TRUE(db_.IsOpen());
  EXPECT_EQ(db_.LastError, 0);
  EXPECT_EQ(Log().ErrorCount, 1);
  EXPECT_TRUE(
      Logged("LATAPI: ERROR 29 Skrivefeil FILENAME:base.pdb TASK:write error CODE POSITION:3"));
  EXPECT_FALSE(Logged("LATAPI: FILENAME:base.pdb TASK:closing file"));
}

TEST_F(OpenTest, ExistingOnlyAndViewOnlyNeverCreate) {
  Settings("[LATTISAN-SERVER]\nAutoCreateDatabase=1\n");
  for (OpenPolicy policy : {OpenPolicy::kExistingOnly, OpenPolicy::kViewOnly}) {
    log_.emplace();
    Open(db_, "missing.pdb", policy);
    ExpectFailedState(db_);
    EXPECT_FALSE(fs_.Has("missing.pdb"));
    EXPECT_TRUE(Logged("LATAPI: Did NOT creating database missing.pdb"));
  }
}

TEST_F(OpenTest, ViewOnlyShowsARootOnlyFileAsItIs) {
  Settings("[LATTISAN-SERVER]\nAutoCreateDatabase=1\n");
  fs_.SetContents("root.pdb", RootOnly());
  Open(db_, "root.pdb", OpenPolicy::kViewOnly);
  EXPECT_TRUE(db_.IsOpen());
  EXPECT_TRUE(ReadOnlyDatabase());
  EXPECT_EQ(fs_.writes(), 0);
  EXPECT_EQ(fs_.Contents("root.pdb"), RootOnly());
  EXPECT_EQ(db_.Datapointer.Current.Pos(), 0);
  EXPECT_EQ(db_.Datapointer.Current.Down(), 0);
}

TEST_F(OpenTest, FileShorterThanARootGetsNoSkeleton) {
  Settings("[LATTISAN-SERVER]\n");
  fs_.SetContents("empty.pdb", "");
  Open(db_, "empty.pdb");
  EXPECT_TRUE(db_.IsOpen());
  EXPECT_EQ(fs_.Contents("empty.pdb"), "");
}

// Whatever the settings allow, a name that leads to something other than a regular file, or
// that no file can have, fails the open and nothing is created, copied or written.
TEST_F(OpenTest, NamesThatLeadElsewhereFailTheOpenAndWriteNothing) {
  Settings("[LATTISAN-SERVER]\nAutoCreateDatabase=1\nCreateBackup=1\n");
  const std::string kNul("v.pdb\0y", 7);
  const std::string kLong = std::string(252, 'n') + ".pdb";
  struct Case {
    const char* what;
    std::string name;
    std::function<void(testing::MemoryFileSystem&)> arrange;
    int32_t code;
  } cases[] = {
      {"a folder", "x.pdb", [](auto& fs) { fs.SetSpecial("x.pdb", kIsFolder); }, kIsFolder},
      {"a FIFO", "x.pdb", [](auto& fs) { fs.SetSpecial("x.pdb", kIsFifo); }, kIsFifo},
      {"a device", "x.pdb", [](auto& fs) { fs.SetSpecial("x.pdb", kIsDevice); }, kIsDevice},
      {"a socket", "x.pdb", [](auto& fs) { fs.SetSpecial("x.pdb", kIsSocket); }, kIsSocket},
      {"a dangling link", "x.pdb", [](auto& fs) { fs.SetSpecial("x.pdb", 2); }, 2},
      {"a FIFO swapped in after the look", "x.pdb",
       [](auto& fs) {
         fs.SetContents("x.pdb", RootOnly());
         fs.BecomeBeforeOpen("x.pdb", kIsFifo);
       },
       kIsFifo},
      {"a name over 255", kLong,
       [&](auto& fs) { fs.SetContents(kLong.substr(0, 255), RootOnly()); }, kNameTooLong},
      {"a NUL in the name", kNul, [](auto& fs) { fs.SetContents("v.pdb", RootOnly()); },
       kNameHoldsNul},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MemoryFileSystem fs;
    fs.Install();
    c.arrange(fs);  // a file beside the name: what a name cut short would reach
    log_.emplace();
    DatabaseFile db;
    Open(db, c.name);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.LastError, c.code);
    EXPECT_EQ(fs.writes(), 0);
    EXPECT_FALSE(fs.Has(c.name));
    EXPECT_FALSE(fs.Has(Text(c.name) + ".backup"));
    EXPECT_TRUE(Logged("LATAPI: ERROR opening file. System reported error: " + Dec(c.code) + " " +
                       IoErrorTexts(c.code)));
  }
}

// The skeleton goes into a bare root and nothing else; a root without the magic is read but
// its file never written.
TEST_F(OpenTest, OnlyABareRootTakesTheSkeleton) {
  Settings("[LATTISAN-SERVER]\n");
  PointerRecord long_root = RootRecordImage();
  long_root.SetLength(512);
  PointerRecord unmarked;
  unmarked.SetLength(kPointerRecordSize);
  unmarked.SetDown(256);
  const std::string kLongRoot(reinterpret_cast<const char*>(long_root.data()), 256);
  const std::string kUnmarked(reinterpret_cast<const char*>(unmarked.data()), 256);
  struct Case {
    const char* what;
    std::string bytes;
    bool skeleton;
    bool warned;  // the missing magic logged
  } cases[] = {
      {"a bare root", RootOnly(), true, false},
      {"256 zeros", std::string(256, '\0'), false, true},
      {"4 KiB of zeros", std::string(4096, '\0'), false, true},
      {"a root and more, nothing below it", RootOnly() + std::string(1000, 'x'), false, false},
      {"a root whose Length is not 256", kLongRoot, false, false},
      {"a database without the magic", kUnmarked + RootOnly(), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.emplace();
    fs_.SetContents("base.pdb", c.bytes);
    const int32_t writes = fs_.writes();
    DatabaseFile db;
    Open(db, "base.pdb");
    ASSERT_TRUE(db.IsOpen());
    EXPECT_EQ(fs_.Contents("base.pdb").size(), c.skeleton ? 20684u : c.bytes.size());
    if (!c.skeleton) {
      EXPECT_EQ(fs_.writes(), writes);
      EXPECT_EQ(fs_.Contents("base.pdb"), c.bytes);
      uint8_t byte = 0;
      EXPECT_EQ(db.WriteBytes(&byte, 1), -1);
    }
    EXPECT_EQ(Logged("LATAPI: WARNING: the root record of base.pdb lacks the magic; the file is "
                     "read, never written"),
              c.warned);
  }
  // A file of this system with records below the root stays writable.
  Existing("kept.pdb");
  Open(db_, "kept.pdb");
  EXPECT_FALSE(db_.WritesRefused);
}

TEST_F(OpenTest, CloseReleasesTheFileAndReports) {
  Existing("base.pdb");
  Settings("[LATTISAN-SERVER]\n");
  Open(db_, "base.pdb");
  db_.DefinitionBuffer.Fields.resize(2);
  db_.DefinitionBuffer.DefinitionsLoaded = true;
  log_.emplace();
  Close(db_);
  EXPECT_FALSE(db_.IsOpen());
  EXPECT_FALSE(db_.DefinitionBuffer.DefinitionsLoaded);
  EXPECT_TRUE(db_.DefinitionBuffer.Fields.empty());
  EXPECT_EQ(db_.LastError, 0);
  Close(db_);
  EXPECT_EQ(db_.LastError, 103);
  EXPECT_EQ(Log().ErrorCount, 1);
  EXPECT_THAT(LogMessages(),
              ElementsAre("LATAPI: closing file base.pdb",
                          "LATAPI: FILENAME:base.pdb TASK:closing database",
                          "LATAPI: closing file base.pdb",
                          W("LATAPI: ERROR 103 ER IKKE ÅPEN FILENAME:base.pdb TASK:closing "
                            "database CODE POSITION:11")));
}

TEST(OpenFailureTextTest, NamesTheFileAndTheReason) {
  struct Case {
    int32_t last_error;
    const char* reason;
  };
  const Case cases[] = {
      {0, "Filen fins ikke"},             // creation refused by the settings
      {5, "Ikke tilgang til fil/mappe"},  // from the I/O error texts
      {1002, "Er en FIFO, ikke en vanlig fil"},
      {4242, "feilkode 4242"},  // a code without a text
  };
  for (const Case& c : cases) {
    DatabaseFile db;
    db.FileName = W("/data/kunder.PDB");
    db.LastError = c.last_error;
    EXPECT_EQ(OpenFailureText(db), W("Kan ikke åpne databasen /data/kunder.PDB: ") + W(c.reason));
  }
}

}  // namespace
}  // namespace lat

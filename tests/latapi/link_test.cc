#include <gtest/gtest.h>
#include <filesystem>

#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/io_errors.h"
#include "latapi/open.h"
#include "tests/latapi/open_fixture.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_db.h"

namespace lat {
namespace {

constexpr uint32_t kAutomatic = 128;

class LinkTest : public OpenFixture {
 protected:
  void SetUp() override {
    OpenFixture::SetUp();
    fs_.Install();
    Settings("[LATTISAN-SERVER]\nAutoCreateDatabase=1\nCreateBackup=1\n");
    DatabaseFile target;
    ASSERT_TRUE(testing::AttachNewDatabase(target, "b.pdb"));
    std::vector<int32_t> made = testing::BuildTree(target, "System\nData\n  Row\n  Target\n");
    row_ = made[2];
    target_ = made[3];
  }

  // "a.pdb" whose "Data" list begins with a link record; opens it on db_.
  void OpenLinking(std::string_view file, uint32_t flags, int32_t target_pos,
                   std::string_view search, OpenPolicy policy = OpenPolicy::kAsSettingsSay) {
    {
      DatabaseFile source;
      ASSERT_TRUE(testing::AttachNewDatabase(source, "a.pdb"));
      testing::BuildTree(source, "Data\n  Link\n");
      DatabaseLink link;
      link.SetLinkFile(file);
      link.SetLinkFlags(flags);
      link.SetTargetPos(target_pos);
      link.SetSearchText(search);
      AppendData(source, kDatabaseLinkSize, link.data());
      source.Datapointer.Current.SetContentKind(640);
      source.Datapointer.Save();
    }
    Open(db_, "a.pdb", policy);
    ASSERT_EQ(db_.Datapointer.ReadHeader(), "Link");
  }

  testing::MemoryFileSystem fs_;
  DatabaseFile db_;
  int32_t row_ = 0;
  int32_t target_ = 0;
};

TEST_F(LinkTest, PlacesTheCursorAsTheLinkSays) {
  struct Case {
    const char* what;
    uint32_t flags;
    bool by_position;
    const char* search;
    bool on_target;  // else where Open put it, the first record of "Data"
  } cases[] = {
      {"mode 0 goes to the position", 0, true, "", true},
      {"automatic mode 0", kAutomatic, true, "", true},
      {"mode 1 searches", 1, false, "Target", true},
      {"any other mode searches", 5 | kAutomatic, false, "Target", true},
      {"mode 1 with nothing to search", 1, true, "", false},
      {"mode 1 not found", 1, false, "Nowhere", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenLinking("b.pdb", c.flags, c.by_position ? target_ : 0, c.search);
    EXPECT_EQ(FollowLink(db_), 0);
    EXPECT_TRUE(db_.IsOpen());
    EXPECT_EQ(db_.FileName, "b.pdb");
    EXPECT_EQ(db_.Datapointer.Current.Pos(), c.on_target ? target_ : row_);
  }
  EXPECT_TRUE(Logged("LATAPI: closing file a.pdb"));
  EXPECT_FALSE(fs_.Has("b.pdb.backup"));  // a link never leads to a backup
  EXPECT_TRUE(fs_.Has("a.pdb.backup"));
}

TEST_F(LinkTest, MissingLinkedFileIsNotCreated) {
  OpenLinking("missing.pdb", 0, 256, "");
  log_.emplace();
  EXPECT_EQ(FollowLink(db_), 0);
  EXPECT_FALSE(db_.IsOpen());
  EXPECT_FALSE(fs_.Has("missing.pdb"));
  EXPECT_TRUE(Logged("LATAPI: Did NOT creating database missing.pdb"));
  int32_t reads = fs_.reads();
  EXPECT_EQ(db_.Datapointer.MoveDown(), -1);
  EXPECT_EQ(fs_.reads(), reads);
}

// Windows takes the stored name as it is.
#ifdef _WIN32
constexpr const char* kSubB = "sub\\b.pdb";
constexpr const char* kSubC = "sub\\c.pdb";
#else
constexpr const char* kSubB = "sub/b.pdb";
constexpr const char* kSubC = "sub/c.pdb";
#endif

TEST_F(LinkTest, BackslashesOfTheStoredNameReadAsSlashes) {
  fs_.SetContents(kSubB, fs_.Contents("b.pdb"));
  OpenLinking("sub\\b.pdb", 1, 0, "Target");
  FollowLink(db_);
  EXPECT_EQ(db_.FileName, kSubB);
  EXPECT_EQ(db_.Datapointer.Current.Pos(), target_);
}

// The demo and its linked file lie side by side wherever the viewer was started from.
TEST_F(LinkTest, ARelativeNameIsLookedForBesideTheLinkingFileFirst) {
  fs_.SetContents("data/b.pdb", fs_.Contents("b.pdb"));
  fs_.SetContents("data/only-here.pdb", fs_.Contents("b.pdb"));
  struct Case {
    const char* holder;
    const char* stored;
    const char* opened;
  } cases[] = {
      {"data/a.pdb", "b.pdb", "data/b.pdb"},                // beside the linking file
      {"data/a.pdb", "sub\\c.pdb", kSubC},                  // not there: as written
      {"data/a.pdb", "/abs/b.pdb", "/abs/b.pdb"},           // absolute names stay
      {"a.pdb", "b.pdb", "b.pdb"},                          // the working directory itself
      {"/x/data/a.pdb", "only-here.pdb", "only-here.pdb"},  // /x/data holds no such file
      {"data/a.pdb", "only-here.pdb", "data/only-here.pdb"},
      {"data/a.pdb", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinkedFileName(c.holder, c.stored), c.opened) << c.holder << " " << c.stored;
  }
  OpenLinking("b.pdb", 1, 0, "Target");
  fs_.SetContents("data/a.pdb", fs_.Contents("a.pdb"));
  Open(db_, "data/a.pdb");
  FollowLink(db_);
  EXPECT_EQ(db_.FileName, "data/b.pdb");
  EXPECT_EQ(db_.Datapointer.Current.Pos(), target_);
}

// A database given by an absolute name deep in the folders: the name joined to its folder is
// too long for this system, while the name as written opens.
TEST_F(LinkTest, AJoinedNameTooLongFallsBackToTheNameAsWritten) {
  const Text folder = "/" + Text(172, 'f') + "/";  // 173 characters before the slash
  const Text stored = Text(100, 'n') + ".pdb";
  fs_.SetContents(stored, fs_.Contents("b.pdb"));
  fs_.SetContents(folder + stored, fs_.Contents("b.pdb"));
  ASSERT_GT((folder + stored).size(), 255u);
  EXPECT_EQ(LinkedFileName(folder + "a.pdb", stored), stored);

  OpenLinking(stored, 1, 0, "Target");
  fs_.SetContents(folder + "a.pdb", fs_.Contents("a.pdb"));
  Open(db_, folder + "a.pdb");
  FollowLink(db_);
  EXPECT_TRUE(db_.IsOpen());
  EXPECT_EQ(db_.FileName, stored);
  EXPECT_EQ(db_.Datapointer.Current.Pos(), target_);
}

TEST_F(LinkTest, AViewOnlyDatabaseLinksOnViewOnly) {
  fs_.SetContents("root.pdb", RootOnly());
  OpenLinking("root.pdb", 0, 0, "", OpenPolicy::kViewOnly);
  FollowLink(db_);
  EXPECT_TRUE(db_.IsOpen());
  EXPECT_EQ(db_.Policy, OpenPolicy::kViewOnly);
  EXPECT_EQ(fs_.Contents("root.pdb"), RootOnly());  // shown as it is, no skeleton
}

// The settings allow a backup, a new file and a skeleton; the linked file gets none of them.
TEST_F(LinkTest, ASettingsOpenLinksOnExistingOnlyAndNeverWritesTheLinkedFile) {
  fs_.SetContents("root.pdb", RootOnly());
  OpenLinking("root.pdb", 0, 0, "");
  const int32_t writes = fs_.writes();
  FollowLink(db_);
  EXPECT_TRUE(db_.IsOpen());
  EXPECT_EQ(db_.Policy, OpenPolicy::kExistingOnly);
  EXPECT_EQ(fs_.writes(), writes);
  EXPECT_EQ(fs_.Contents("root.pdb"), RootOnly());
  EXPECT_FALSE(fs_.Has("root.pdb.backup"));
  uint8_t byte = 0;
  EXPECT_EQ(db_.WriteBytes(&byte, 1), -1);
}

TEST_F(LinkTest, AStoredNameHoldingANulIsRefusedNotCut) {
  fs_.SetContents("root.pdb", RootOnly());
  OpenLinking(std::string_view("root.pdb\0.pdb", 13), 0, 0, "");
  const int32_t opens = fs_.opens();
  FollowLink(db_);
  EXPECT_FALSE(db_.IsOpen());
  EXPECT_EQ(db_.LastError, kNameHoldsNul);
  EXPECT_EQ(fs_.opens(), opens);
}

// Names on disk are UTF-8; the system knows them in Windows-1252, as the command line gave them.
#ifndef _WIN32  // names in UTF-8; Windows has its own test of such names
using PlatformNameTest = OpenFixture;

TEST_F(PlatformNameTest, DatabasesOfNorwegianNamesOpenAndTheirLinksAreFollowed) {
  const std::string folder = folder_.path().string() + "/";
  int32_t target = 0;
  {
    DatabaseFile other;
    ASSERT_TRUE(testing::AttachNewDatabase(other, W(folder + "Ødegård.pdb")));
    target = testing::BuildTree(other, "Data\n  Row\n  Target\n")[2];
    DatabaseFile source;
    ASSERT_TRUE(testing::AttachNewDatabase(source, W(folder + "Åse.pdb")));
    testing::BuildTree(source, "Data\n  Link\n");
    DatabaseLink link;
    link.SetLinkFile(W(folder + "Ødegård.pdb"));
    link.SetTargetPos(target);
    AppendData(source, kDatabaseLinkSize, link.data());
    source.Datapointer.Current.SetContentKind(640);
    source.Datapointer.Save();
  }
  ASSERT_TRUE(std::filesystem::exists(folder + "Åse.pdb"));
  ASSERT_TRUE(std::filesystem::exists(folder + "Ødegård.pdb"));

  DatabaseFile db;
  Open(db, FromPlatform(folder + "Åse.pdb"), OpenPolicy::kViewOnly);
  ASSERT_TRUE(db.IsOpen());
  EXPECT_EQ(db.FileName, W(folder + "Åse.pdb"));
  EXPECT_TRUE(Logged("LATAPI: Database filename is set to " + W(folder + "Åse.pdb")));
  ASSERT_EQ(db.Datapointer.ReadHeader(), "Link");
  FollowLink(db);
  ASSERT_TRUE(db.IsOpen());
  EXPECT_EQ(db.FileName, W(folder + "Ødegård.pdb"));
  EXPECT_EQ(db.Datapointer.Current.Pos(), target);
  Close(db);

  // A name Windows-1252 cannot hold shows with '?' and still opens the file of that name.
  std::filesystem::copy_file(folder + "Åse.pdb", folder + "Ωmega.pdb");
  Open(db, FromPlatform(folder + "Ωmega.pdb"), OpenPolicy::kViewOnly);
  EXPECT_TRUE(db.IsOpen());
  EXPECT_EQ(db.FileName, folder + "?mega.pdb");
}
#endif

}  // namespace
}  // namespace lat

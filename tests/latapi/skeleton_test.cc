#include "latapi/skeleton.h"

#include <gtest/gtest.h>
#include <algorithm>

#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/open.h"
#include "latapi/scan.h"
#include "ls_reg/sysinfo.h"
#include "tests/latapi/open_fixture.h"

namespace lat {
namespace {

class SkeletonTest : public OpenFixture {
 protected:
  // Opens a new file with AutoCreateDatabase and the given further settings.
  std::string Create(const std::string& server_keys = "",
                     const std::string& standard_keys = "Firma_Navn=Firma AS\n") {
    Settings("[STANDARD]\n" + standard_keys + "[LATTISAN-SERVER]\nAutoCreateDatabase=1\n" +
             server_keys);
    name_ = Path("new.pdb");
    Open(db_, name_);
    return ReadFile(name_);
  }

  static uint32_t U32At(const std::string& bytes, size_t pos) {
    return DecodeFixed32(reinterpret_cast<const uint8_t*>(bytes.data() + pos));
  }

  DatabaseFile db_;
  std::string name_;
};

TEST_F(SkeletonTest, FullSkeletonPutsEveryRecordAtItsPosition) {
  std::string bytes = Create();
  ASSERT_EQ(bytes.size(), 20684u);
  struct Named {
    int32_t pos;
    std::string name;
  } records[] = {
      {256, "System"},
      {776, "Version"},
      {1296, "Korvella Lattisan 1.7.1 10.01.2011"},
      {1816, "Build: 30.01.2011 #364"},
      {2336, "Create Mode: Enbruker"},
      {2856, "Program file: /opt/korvella/latview"},
      {3376, "Username: TESTER"},
      {3896, "Author: "},
      {4416, "Company: Firma AS"},
      {4936, "Created: 24.12.2026 13:04:05"},
      {5456, "Original File Name: " + name_},
      {5976, "OS: " + OsVersionText()},
      {6496, "Definitions"},
      {7016, "User"},
      {7536, "Programs"},
      {8056, "User"},
      {8576, "Index"},
      {9096, "User"},
      {9616, "Standard"},
      {11188, "Deleted"},
      {11708, "User"},
      {12228, "SystemRegister"},
      {12748, "User"},
      {13268, "Services"},
      {13788, "User"},
      {14308, "Filelinks"},
      {14828, "User"},
      {15348, "Documents"},
      {15868, "User"},
      {16388, "Users"},
      {16908, "Administrators"},
      {17428, "Replicate"},
      {17948, "User"},
      {18468, "Data"},
      {18988, std::string(kPlaceholderLine)},
      {19508, "Database Bruker"},
  };
  for (const Named& r : records) {
    SCOPED_TRACE(r.name);
    PointerRecord record = RecordAt(bytes, r.pos);
    EXPECT_EQ(record.Length(), 256u);
    EXPECT_EQ(record.Pos(), r.pos);
    EXPECT_EQ(record.Magic(), kPointerMagic);
    EXPECT_EQ(record.HeaderLink(), r.pos + 256);
    HeaderRecord header = ImageAt<HeaderRecord>(bytes, r.pos + 256);
    EXPECT_EQ(header.Length(), 264);
    EXPECT_EQ(header.OwnerPos(), r.pos);
    EXPECT_EQ(header.Name(), r.name);
    if (r.pos != 9616 && r.pos != 19508) {
      EXPECT_EQ(record.ContentKind(), 1);
      EXPECT_EQ(record.DataLink(), 0);
    }
  }
}

TEST_F(SkeletonTest, FullSkeletonLinksTheTree) {
  std::string bytes = Create();
  EXPECT_EQ(RecordAt(bytes, 0).Down(), 256);
  EXPECT_EQ(RecordAt(bytes, 256).Right(), 776);
  EXPECT_EQ(RecordAt(bytes, 256).Down(), 18468);
  EXPECT_EQ(RecordAt(bytes, 18468).Up(), 256);
  EXPECT_EQ(RecordAt(bytes, 18468).Right(), 18988);
  EXPECT_EQ(RecordAt(bytes, 18988).Left(), 18468);
  EXPECT_EQ(RecordAt(bytes, 776).Right(), 1296);
  // Each vertical list, top to bottom.
  std::vector<std::vector<int32_t>> lists = {
      {256, 18468},
      {776, 6496, 7536, 8576, 11188, 12228, 13268, 14308, 15348, 16388, 17428},
      {1296, 1816, 2336, 2856, 3376, 3896, 4416, 4936, 5456, 5976},
      {7016, 19508},
      {9096, 9616},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.front());
    for (size_t i = 0; i < list.size(); ++i) {
      PointerRecord record = RecordAt(bytes, list[i]);
      EXPECT_EQ(record.Up(), i == 0 ? 0 : list[i - 1]);
      EXPECT_EQ(record.Down(), i + 1 == list.size() ? 0 : list[i + 1]);
    }
  }
  // Every category has its "User" (or "Administrators") to the right.
  for (int32_t category : {6496, 7536, 8576, 11188, 12228, 13268, 14308, 15348, 16388, 17428}) {
    EXPECT_EQ(RecordAt(bytes, category).Right(), category + 520) << category;
    EXPECT_EQ(RecordAt(bytes, category + 520).Left(), category) << category;
  }
}

TEST_F(SkeletonTest, FullSkeletonHoldsIndexBlockAndUserTable) {
  std::string bytes = Create();
  PointerRecord standard = RecordAt(bytes, 9616);
  EXPECT_EQ(standard.ContentKind(), 32);
  EXPECT_EQ(standard.DataLink(), 10136);
  EXPECT_EQ(U32At(bytes, 10136), 1052u);
  EXPECT_EQ(U32At(bytes, 10152), 1036u);
  EXPECT_EQ(bytes.substr(10140, 12), std::string(12, '\0'));
  EXPECT_EQ(bytes.substr(10156, 11188 - 10156), std::string(11188 - 10156, '\0'));

  PointerRecord user_table = RecordAt(bytes, 19508);
  EXPECT_EQ(user_table.ContentKind(), 4);
  EXPECT_EQ(user_table.DataLink(), 20028);
  DefinitionHeader header = ImageAt<DefinitionHeader>(bytes, 20028);
  EXPECT_EQ(header.Length(), 656u);
  EXPECT_EQ(header.ValueLength(), 434u);
  EXPECT_EQ(header.FieldCount(), 10);
  EXPECT_EQ(header.Inherits(), 0);
  EXPECT_EQ(U32At(bytes, 20028 + 12), 0u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(ImageAt<FieldDefinition>(bytes, 20044 + 64 * i), UserTable()[i]) << i;
  }
}

TEST_F(SkeletonTest, UserTableHoldsTheTenFields) {
  struct Row {
    const char* name;
    uint16_t storage, type, width, display;
    uint8_t extra;
  } rows[] = {
      {"Brukernavn", 32, 16, 31, 15, 1},
      {"Gruppe", 32, 16, 31, 15, 0},
      {"Full Navn", 64, 16, 63, 30, 0},
      {"Passord", 32, 16, 31, 10, 0},
      {"e-post", 63, 16, 64, 25, 0},
      {"Domene", 63, 16, 64, 20, 0},
      {"Bruker ID", 4, 5, 8, 8, 0},
      {"Sist replikert", 8, 43, 14, 14, 0},
      {"Start replikering", 8, 43, 14, 14, 0},
      {"Repliker Mappe", 128, 16, 127, 30, 0},
  };
  for (size_t i = 0; i < 10; ++i) {
    const FieldDefinition& field = UserTable()[i];
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(field.FieldName(), rows[i].name);
    EXPECT_EQ(field.StorageLength(), rows[i].storage);
    EXPECT_EQ(field.FieldType(), rows[i].type);
    EXPECT_EQ(field.Width(), rows[i].width);
    EXPECT_EQ(field.DisplayWidth(), rows[i].display);
    EXPECT_EQ(field.ExtraFlag(), rows[i].extra);
    EXPECT_EQ(field.Decimals(), 0);
    EXPECT_EQ(field.Hidden(), 0);
    const uint8_t* after = field.data() + 13 + field.FieldName().size();
    EXPECT_EQ(std::count(after, field.data() + 64, 0), field.data() + 64 - after);
  }
}

TEST_F(SkeletonTest, OpenLeavesTheCursorOnThePlaceholderWithTheStackAsFound) {
  Create();
  EXPECT_EQ(db_.Datapointer.Current.Pos(), 18988);
  EXPECT_EQ(db_.Datapointer.ReadHeader(), kPlaceholderLine);
  EXPECT_EQ(db_.PositionStack.Count, 0);
}

TEST_F(SkeletonTest, ReducedSkeletonPutsDataInTheTopLevelList) {
  std::string bytes = Create("AutoCreateRecords=1\n");
  ASSERT_EQ(bytes.size(), 7536u);
  EXPECT_EQ(NameAt(bytes, 5976), "OS: " + OsVersionText());
  EXPECT_EQ(NameAt(bytes, 6496), "Data");
  EXPECT_EQ(NameAt(bytes, 7016), kPlaceholderLine);
  EXPECT_EQ(RecordAt(bytes, 256).Down(), 6496);
  EXPECT_EQ(RecordAt(bytes, 6496).Up(), 256);
  EXPECT_EQ(RecordAt(bytes, 6496).Right(), 7016);
  EXPECT_EQ(RecordAt(bytes, 776).Down(), 0);
  EXPECT_EQ(db_.Datapointer.Current.Pos(), 7016);
  EXPECT_EQ(db_.PositionStack.Count, 0);
}

// Only 0 asks for the full skeleton: a negative value is as any other.
TEST_F(SkeletonTest, EveryValueButZeroGivesTheReducedSkeleton) {
  struct Case {
    const char* value;
    size_t size;
  } cases[] = {{"0", 20684}, {"1", 7536}, {"-1", 7536}, {"-2147483648", 7536}, {"", 20684}};
  int file = 0;
  for (const Case& c : cases) {
    Settings(
        "[STANDARD]\nFirma_Navn=Firma AS\n[LATTISAN-SERVER]\nAutoCreateDatabase=1\n"
        "AutoCreateRecords=" +
        std::string(c.value) + "\n");
    const std::string name = Path("new" + std::to_string(file++) + ".pdb");
    Open(db_, name);
    Close(db_);
    EXPECT_EQ(ReadFile(name).size(), c.size) << c.value;
  }
}

TEST_F(SkeletonTest, LongProgramPathIsCutTo255) {
  std::string path = "/" + std::string(300, 'p');
  SetProgramFilePathForTesting(path);
  std::string bytes = Create();
  EXPECT_EQ(NameAt(bytes, 2856), ("Program file: " + path).substr(0, 255));
  EXPECT_EQ(bytes.size(), 20684u);
}

TEST_F(SkeletonTest, CreateIndexEntryGoesBelowTheUserOfIndex) {
  Create();
  EXPECT_EQ(CreateIndexEntry(db_, "Second"), 0);
  EXPECT_EQ(db_.Datapointer.Current.Pos(), 18988);
  EXPECT_EQ(db_.PositionStack.Count, 0);
  std::string bytes = ReadFile(name_);
  ASSERT_EQ(bytes.size(), 20684u + 520 + 1052);
  PointerRecord entry = RecordAt(bytes, 20684);
  EXPECT_EQ(NameAt(bytes, 20684), "Second");
  EXPECT_EQ(entry.ContentKind(), 32);
  EXPECT_EQ(entry.Up(), 9096);
  EXPECT_EQ(entry.Down(), 9616);
  EXPECT_EQ(RecordAt(bytes, 9096).Down(), 20684);
  EXPECT_EQ(RecordAt(bytes, 9616).Up(), 20684);
  EXPECT_EQ(entry.DataLink(), 20684 + 520);
  EXPECT_EQ(U32At(bytes, 20684 + 520), 1052u);
}

TEST_F(SkeletonTest, CreateIndexEntryWithoutIndexGoesBelowTheCurrentRecord) {
  Create("AutoCreateRecords=1\n");  // no "Index"; the cursor on the placeholder, no sub-list
  EXPECT_EQ(CreateIndexEntry(db_, "Orphan"), 0);
  EXPECT_EQ(db_.Datapointer.Current.Pos(), 7016);
  std::string bytes = ReadFile(name_);
  EXPECT_EQ(RecordAt(bytes, 7016).Down(), 7536);
  EXPECT_EQ(NameAt(bytes, 7536), "Orphan");
  EXPECT_EQ(RecordAt(bytes, 7536).ContentKind(), 32);
}

}  // namespace
}  // namespace lat

#include "latapi/definitions.h"

#include <gtest/gtest.h>
#include <cstring>
#include <functional>

#include "latapi/values.h"
#include "tests/latapi/definition_fixture.h"

namespace lat {
namespace {

using DefinitionsTest = DefinitionFixture;

std::vector<Text> LoadedNames(const DatabaseFile& db) {
  std::vector<Text> names;
  for (const FieldDefinition& entry : db.DefinitionBuffer.Fields)
    names.push_back(entry.FieldName());
  return names;
}

TEST(ColumnWidth, FirstNonZeroOfDisplayWidthWidthStorageLength) {
  struct Case {
    uint16_t display, width, storage;
    int32_t expected;
  } cases[] = {{0, 0, 32, 32}, {0, 10, 32, 10}, {5, 10, 32, 5}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnWidth(Field({"f", 16, c.storage, c.width, 0, c.display})), c.expected)
        << c.display << " " << c.width << " " << c.storage;
  }
}

TEST_F(DefinitionsTest, WrittenDefinitionReadsBackByteForByte) {
  const FieldDefinition entries[] = {Field(Parent("Basis", 4)), Field({"Navn", 16, 32, 31, 0, 15}),
                                     Field({"Sum", 8, 8, 10, 2})};
  const auto size_before = static_cast<int32_t>(file().size());
  BeginDefinition(db(), "Kunde");
  for (const FieldDefinition& entry : entries) EXPECT_EQ(AddField(db(), entry), 0);
  EXPECT_EQ(EndDefinition(db()), 0);

  const PointerRecord record = testing::RecordAt(db(), cursor().Current.Pos());
  EXPECT_EQ(record.ContentKind(), 4);
  EXPECT_EQ(record.DataLink(), size_before + kPointerRecordSize + kHeaderRecordSize);
  EXPECT_EQ(cursor().ReadHeader(), "Kunde");
  // Inserted below the "User" record of "Definitions".
  cursor().MoveUp();
  EXPECT_EQ(cursor().ReadHeader(), "User");

  std::string expected(16, '\0');
  auto* h = reinterpret_cast<uint8_t*>(expected.data());
  EncodeFixed32(h, 16 + 3 * 64);
  EncodeFixed32(h + 4, 4 + 32 + 8);  // a reference's StorageLength still counts
  EncodeFixed16(h + 8, 3);
  EncodeFixed16(h + 10, 1);
  for (const FieldDefinition& entry : entries) {
    expected.append(reinterpret_cast<const char*>(entry.data()), entry.size());
  }
  EXPECT_EQ(file().substr(static_cast<size_t>(record.DataLink())), expected);
}

TEST_F(DefinitionsTest, InheritanceLoadsAncestorsFirstAndOrdersValues) {
  Define("A", {{"A1", 5, 4}, {"A2", 16, 6}, {"A3", 32, 1}});
  // The reference has a StorageLength but takes no value bytes.
  const int32_t b = Define("B", {Parent("A", 9), {"B1", 16, 4}, {"B2", 5, 4}});
  const int32_t c = Define("C", {Parent("B"), {"C1", 32, 1}});

  const int32_t record = AddRecord(b, I32(1) + Str("to", 6) + "\x01" + Str("b1", 4) + I32(5));
  ASSERT_EQ(LoadDefinitionOfCurrent(db()), 0);
  const DefinitionBuffer& buffer = db().DefinitionBuffer;
  EXPECT_TRUE(buffer.DefinitionsLoaded);
  EXPECT_EQ(buffer.InheritedFieldCount, 3);
  EXPECT_EQ(buffer.OwnFieldCount, 3);
  EXPECT_EQ(buffer.AllocatedSize, 6 * 64);
  EXPECT_EQ(buffer.DefinitionName, "B");
  EXPECT_EQ(LoadedNames(db()), (std::vector<Text>{"A1", "A2", "A3", "A", "B1", "B2"}));
  EXPECT_EQ(buffer.Header.FieldCount(), 3);
  EXPECT_EQ(RecordSummary(db()), "1, to, Ja, b1, 5");
  EXPECT_EQ(cursor().Current.Pos(), record);
  EXPECT_EQ(db().PositionStack.Count, 0);

  cursor().Load(c);
  ASSERT_EQ(LoadDefinition(db(), "C"), 0);
  EXPECT_EQ(buffer.InheritedFieldCount, 6);
  EXPECT_EQ(buffer.OwnFieldCount, 2);
  EXPECT_EQ(LoadedNames(db()), (std::vector<Text>{"A1", "A2", "A3", "A", "B1", "B2", "B", "C1"}));
  EXPECT_EQ(cursor().Current.Pos(), c);
}

TEST_F(DefinitionsTest, FindAndLoadByName) {
  const std::string long_name(70, 'L');
  const int32_t def = Define(long_name, {{"F", 5, 4}});
  const auto start = cursor().Current.Pos();

  const DefinitionHeader found = FindDefinition(db(), long_name);
  EXPECT_EQ(found.FieldCount(), 1);
  EXPECT_EQ(found.Length(), 16u + 64u);
  EXPECT_EQ(cursor().Current.Pos(), def);
  EXPECT_EQ(FindDefinition(db(), "Mangler"), DefinitionHeader());

  cursor().Load(start);
  EXPECT_EQ(LoadDefinition(db(), long_name), 0);
  EXPECT_EQ(db().DefinitionBuffer.DefinitionName, long_name.substr(0, 63));
  EXPECT_EQ(cursor().Current.Pos(), start);

  // A failed load releases what was loaded and puts the cursor back.
  EXPECT_EQ(LoadDefinition(db(), "Mangler"), -1);
  EXPECT_FALSE(db().DefinitionBuffer.DefinitionsLoaded);
  EXPECT_TRUE(db().DefinitionBuffer.Fields.empty());
  EXPECT_EQ(cursor().Current.Pos(), start);
  EXPECT_EQ(db().PositionStack.Count, 0);
}

TEST_F(DefinitionsTest, NameReadThroughTheHeaderBufferSurvivesTheSearch) {
  Define("A", {{"A1", 5, 4}});
  Define("B", {{"B1", 5, 4}});   // met first in scan order
  testing::AddBelow(db(), "A");  // a record of the same name, without data
  EXPECT_EQ(LoadDefinition(db(), cursor().ReadHeaderName()), 0);
  EXPECT_EQ(db().DefinitionBuffer.DefinitionName, "A");
  EXPECT_EQ(LoadedNames(db()), std::vector<Text>{"A1"});
}

TEST_F(DefinitionsTest, LoadDefinitionOfCurrentWithoutLinkLeavesBufferAlone) {
  Define("A", {{"A1", 5, 4}});
  ASSERT_EQ(LoadDefinition(db(), "A"), 0);
  cursor().Load(data_);
  EXPECT_EQ(LoadDefinitionOfCurrent(db()), -1);
  EXPECT_TRUE(db().DefinitionBuffer.DefinitionsLoaded);
  EXPECT_EQ(db().DefinitionBuffer.DefinitionName, "A");
}

TEST_F(DefinitionsTest, GetFieldLeavesEntryAloneOutOfRange) {
  Define("A", {{"A1", 5, 4}, {"A2", 5, 4}});
  const FieldDefinition marker = Field({"merke", 99});
  FieldDefinition entry = marker;
  GetField(db(), 0, &entry);  // nothing loaded yet
  EXPECT_EQ(entry, marker);
  ASSERT_EQ(LoadDefinition(db(), "A"), 0);
  GetField(db(), 1, &entry);
  EXPECT_EQ(entry.FieldName(), "A2");
  entry = marker;
  GetField(db(), 2, &entry);
  EXPECT_EQ(entry, marker);
}

TEST_F(DefinitionsTest, AppendDataAddsBlockAndStoresRecord) {
  cursor().Load(data_);
  const int32_t kind = cursor().Current.ContentKind();
  const auto end = static_cast<int32_t>(file().size());
  EXPECT_EQ(AppendData(db(), 3, "abc"), 0);
  const PointerRecord stored = testing::RecordAt(db(), data_);
  EXPECT_EQ(stored.DataLink(), end);
  EXPECT_EQ(stored.ContentKind(), kind + 2);
  EXPECT_EQ(file().substr(static_cast<size_t>(end)),
            std::string("\x13\0\0\0", 4) + std::string(12, '\0') + "abc");
  EXPECT_EQ(SeekData(db()), end);
}

TEST_F(DefinitionsTest, ReadDataJoinsPrefixAndNeverPassesCapacity) {
  cursor().Load(data_);
  EXPECT_EQ(SeekData(db()), -1);
  char out[16] = {};
  EXPECT_EQ(ReadData(db(), out, sizeof out), -1);

  cursor().Current.SetDataLink(AppendBlock(16 + 5, "world"));
  cursor().Current.SetPrefixLink(AppendBlock(16 + 6, "hello "));
  EXPECT_EQ(ReadData(db(), out, sizeof out), 11);
  EXPECT_EQ(std::string(out, 11), "hello world");

  // A smaller destination is filled exactly, the byte after it untouched.
  char small[9];
  std::memset(small, '#', sizeof small);
  EXPECT_EQ(ReadData(db(), small, 8), 8);
  EXPECT_EQ(std::string(small, sizeof small), "hello wo#");
}

TEST_F(DefinitionsTest, DamagedBlocksAreFailedOrShortReads) {
  cursor().Load(data_);
  char out[64];
  struct Case {
    const char* what;
    uint32_t length;
    std::string payload;
    int32_t expected;
  } cases[] = {
      {"length below 16", 15, "xyz", -1},
      {"length 16: empty", 16, "xyz", 0},
      {"beyond the end", 1000, "xyz", 3},
      {"huge", 0xFFFFFFFF, "xyz", 3},
  };
  for (const Case& c : cases) {
    cursor().Current.SetDataLink(AppendBlock(c.length, c.payload));
    EXPECT_EQ(ReadData(db(), out, sizeof out), c.expected) << c.what;
  }
  cursor().Current.SetDataLink(static_cast<int32_t>(file().size()) + 100);
  EXPECT_EQ(ReadData(db(), out, sizeof out), -1);
  cursor().Current.SetDataLink(AppendBlock(20, "abcd"));
  cursor().Current.SetPrefixLink(AppendBlock(3, ""));
  EXPECT_EQ(ReadData(db(), out, sizeof out), -1) << "damaged prefix";
}

// Each case damages a definition chain; loading must end, keep the stack balanced and stay
// inside Fields.
TEST(Definitions, InconsistentDefinitionsEndCleanly) {
  struct Case {
    const char* what;
    std::function<void(DefinitionDb&)> build;  // defines "X" and what it needs
    int32_t result;
    std::vector<Text> names;  // empty: nothing loaded
  };
  const Case cases[] = {
      {"inherits from itself",
       [](DefinitionDb& t) {
         t.Define("X", {Parent("X"), {"x", 5, 4}});
       },
       -1,
       {}},
      {"a loop of two",
       [](DefinitionDb& t) {
         t.Define("Y", {Parent("X"), {"y", 5, 4}});
         t.Define("X", {Parent("Y"), {"x", 5, 4}});
       },
       -1,
       {}},
      {"parent missing",
       [](DefinitionDb& t) {
         t.Define("X", {Parent("Borte"), {"x", 5, 4}});
       },
       0,
       {"Borte", "x"}},
      {"grandparent missing",
       [](DefinitionDb& t) {
         t.Define("Y", {Parent("Borte"), {"y", 5, 4}});
         t.Define("X", {Parent("Y"), {"x", 5, 4}});
       },
       0,
       {"Borte", "y", "Y", "x"}},
      {"Inherits without a reference",
       [](DefinitionDb& t) {
         const int32_t pos = t.Define("X", {{"x", 5, 4}, {"z", 5, 4}});
         t.Poke16(testing::RecordAt(t.db(), pos).DataLink() + 10, 1);
       },
       0,
       {"x", "z"}},
      {"a reference without Inherits",
       [](DefinitionDb& t) {
         t.Define("P", {{"p", 5, 4}});
         const int32_t pos = t.Define("X", {Parent("P"), {"x", 5, 4}});
         t.Poke16(testing::RecordAt(t.db(), pos).DataLink() + 10, 0);
       },
       0,
       {"P", "x"}},
      {"parent name on a record without data",
       [](DefinitionDb& t) {
         testing::AddBelow(t.db(), "Tom");
         t.Define("X", {Parent("Tom"), {"x", 5, 4}});
       },
       0,
       {"Tom", "x"}},
      {"FieldCount past the end of the file",
       [](DefinitionDb& t) {
         const int32_t pos = t.Define("X", {{"x", 5, 4}});
         t.Poke16(testing::RecordAt(t.db(), pos).DataLink() + 8, 3);
       },
       -128,
       {"x", "", ""}},
      {"more than 255 entries",
       [](DefinitionDb& t) {
         const int32_t pos = t.Define("X", {{"x", 5, 4}});
         t.Poke16(testing::RecordAt(t.db(), pos).DataLink() + 8, 256);
       },
       -1,
       {}},
      {"more than 255 entries by inheritance",
       [](DefinitionDb& t) {
         const int32_t pos = t.Define("P", {{"p", 5, 4}});
         t.Poke16(testing::RecordAt(t.db(), pos).DataLink() + 8, 250);
         t.Define("X",
                  {Parent("P"), {"1", 5, 4}, {"2", 5, 4}, {"3", 5, 4}, {"4", 5, 4}, {"5", 5, 4}});
       },
       -1,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DefinitionDb t;
    c.build(t);
    t.cursor().Load(t.data_);
    EXPECT_EQ(LoadDefinition(t.db(), "X"), c.result);
    EXPECT_EQ(t.db().DefinitionBuffer.DefinitionsLoaded, !c.names.empty());
    EXPECT_EQ(LoadedNames(t.db()), c.names);
    EXPECT_EQ(t.cursor().Current.Pos(), t.data_);
    EXPECT_EQ(t.db().PositionStack.Count, 0);
  }
}

}  // namespace
}  // namespace lat

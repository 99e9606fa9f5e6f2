#include "data/recovery.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/file_check.h"
#include "data/record_scan.h"
#include "data/recovered_file.h"
#include "data/tree_walk.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/record_builder.h"
#include "latapi/record_codes.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_db.h"

namespace lat {
namespace {

using testing::AttachExistingDatabase;

// What a record is: its name, its data and where it stands.
struct Entry {
  std::string name;
  std::string data;
  int32_t parent = 0;  // 0 top level, -1 lost and found
  int64_t ord = 0;
};

// The record at the cursor's name and data as the engine reads them.
Entry Read(DatabaseFile& db) {
  Entry entry;
  entry.name = db.Datapointer.ReadHeader();
  std::string data(1 << 16, '\0');
  const int32_t n = ReadData(db, data.data(), static_cast<int32_t>(data.size()));
  entry.data = n > 0 ? data.substr(0, static_cast<size_t>(n)) : std::string();
  return entry;
}

// The entries of the definition loaded last, as bytes; empty when none is.
std::string FieldBytes(const DatabaseFile& db) {
  std::string bytes;
  if (!db.DefinitionBuffer.DefinitionsLoaded) return bytes;
  for (const FieldDefinition& field : db.DefinitionBuffer.Fields) {
    bytes.append(reinterpret_cast<const char*>(field.data()), kFieldDefinitionSize);
  }
  return bytes;
}

// Every record the links from the root reach, by position.
std::map<int32_t, Entry> Walk(DatabaseFile& db) {
  std::map<int32_t, Entry> entries;
  TreeWalk walk(db, 0);
  ListPlaces places;
  while (walk.Next()) {
    const ListPlace place = places.Of(walk.arrival());
    const int32_t pos = walk.record().Pos();
    Entry entry = Read(db);
    entry.parent = place.parent;
    entry.ord = place.ord;
    entries[pos] = entry;
  }
  return entries;
}

// A database of lists in lists, a definition and records with values.
class Original {
 public:
  Original() {
    fs_.Install();
    testing::AttachNewDatabase(db_, "orig.pdb");
    const std::vector<int32_t> made = testing::BuildTree(
        db_, "System\n  Definitions\n    User\nData\n  Kunder\n  Varer\n    V1\n    V2\n");
    definitions_ = made[1];
    kunder_ = made[4];
    const int32_t v2 = made[7];
    kunde_ = AddDefinition(
        db_, "Kunde", {Field("Nummer", kIntegerType, 4, 7), Field("Navn", kStringType, 31, 20)});
    db_.Datapointer.Load(kunder_);
    for (int i = 1; i <= 20; ++i) {
      customers_.push_back(AddDataRecord(db_, i == 1 ? kRight : kDown, kunde_,
                                         Values().Integer(i).String("K" + std::to_string(i), 31)));
    }
    db_.Datapointer.Load(v2);
    testing::AddRight(db_, "S1");
    testing::AddBelow(db_, "S2");
    entries_ = Walk(db_);
    bytes_ = fs_.Contents("orig.pdb");
  }

  testing::MemoryFileSystem fs_;
  DatabaseFile db_;
  int32_t definitions_ = 0;
  int32_t kunder_ = 0;
  int32_t kunde_ = 0;  // the definition
  std::vector<int32_t> customers_;
  std::map<int32_t, Entry> entries_;
  std::string bytes_;
};

void Put32(std::string& bytes, int32_t at, int32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[static_cast<size_t>(at + i)] = static_cast<char>(value >> (8 * i));
}

int32_t Get32(const std::string& bytes, int32_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(at + i)]);
  return static_cast<int32_t>(v);
}

struct Damage {
  const char* name;
  // Damages the bytes of the original; returns the records that can only be lost and found.
  std::function<std::set<int32_t>(const Original&, std::string&)> apply;
};

const Damage kDamages[] = {
    {"PointerRecordZeroedMidList",
     [](const Original& o, std::string& b) {
       b.replace(static_cast<size_t>(o.customers_[9]), kPointerRecordSize, kPointerRecordSize,
                 '\0');
       return std::set<int32_t>{};
     }},
    {"HeadLinkCut",
     [](const Original& o, std::string& b) {
       Put32(b, o.kunder_ + pointer_offset::kRight, 0);
       return std::set<int32_t>{};
     }},
    {"RunSmashed",
     [](const Original& o, std::string& b) {
       std::mt19937 random(28);
       for (int32_t at = o.customers_[4]; at < o.customers_[7]; ++at) {
         b[static_cast<size_t>(at)] = static_cast<char>(random());
       }
       // Nothing tells where the rest of the list stood: two records apart, no link meets.
       return std::set<int32_t>(o.customers_.begin() + 7, o.customers_.end());
     }},
    {"HeaderAndBlockDestroyed",
     [](const Original& o, std::string& b) {
       Put32(b, Get32(b, o.customers_[2] + pointer_offset::kHeaderLink), 7);
       Put32(b, Get32(b, o.customers_[3] + pointer_offset::kDataLink), 3);
       return std::set<int32_t>{};
     }},
    {"DefinitionRecordLost",
     [](const Original& o, std::string& b) {
       Put32(b, o.definitions_ + pointer_offset::kRight, 0);
       return std::set<int32_t>{};
     }},
    {"DefinitionLengthWrong",
     [](const Original& o, std::string& b) {
       // Past the end of the file; the fields it counts are whole, and the engine reads them.
       Put32(b, Get32(b, o.kunde_ + pointer_offset::kDataLink), 0x7ffffff0);
       return std::set<int32_t>{};
     }},
    {"RootLost",
     [](const Original&, std::string& b) {
       b.replace(0, kPointerRecordSize, kPointerRecordSize, '\0');
       return std::set<int32_t>{};
     }},
    {"FileCutShort",
     [](const Original& o, std::string& b) {
       b.resize(static_cast<size_t>(o.customers_[14] + 100));
       return std::set<int32_t>{};
     }},
    {"LinkIntoAnotherRecord",
     [](const Original& o, std::string& b) {
       Put32(b, o.customers_[9] + pointer_offset::kDown, o.customers_[10] + 8);
       Put32(b, o.kunder_ + pointer_offset::kLeft, o.customers_[3] + 100);
       return std::set<int32_t>{};
     }},
};

class RecoveryTest : public ::testing::TestWithParam<Damage> {};

TEST_P(RecoveryTest, EverySurvivingRecordIsFoundInItsPlaceAndTheNewFileIsSound) {
  Original original;
  std::string damaged = original.bytes_;
  const std::set<int32_t> lost = GetParam().apply(original, damaged);
  original.fs_.SetContents("damaged.pdb", damaged);
  DatabaseFile db;
  ASSERT_TRUE(AttachExistingDatabase(db, "damaged.pdb", AccessMode::kReadOnly));
  Recovery recovery;
  ASSERT_TRUE(recovery.Run(db));

  std::map<int32_t, const RecoveredRecord*> found;
  for (const RecoveredRecord& r : recovery.records()) found[r.pos] = &r;
  std::map<int32_t, std::vector<int32_t>> recovered_lists;  // parent -> children, in order
  for (const RecoveredRecord& r : recovery.records()) {
    const int32_t parent = r.parent == RecoveredRecord::kLostAndFound ? -1 : recovery.ParentPos(r);
    recovered_lists[parent].push_back(r.pos);
  }
  std::map<int32_t, std::vector<int32_t>> original_lists;
  std::set<int32_t> placed;
  for (const auto& [pos, entry] : original.entries_) {
    const bool whole =
        pos + kPointerRecordSize <= static_cast<int64_t>(damaged.size()) &&
        damaged.compare(static_cast<size_t>(pos), kPointerRecordSize, original.bytes_,
                        static_cast<size_t>(pos), kPointerRecordSize) == 0;
    if (!whole) continue;
    SCOPED_TRACE(entry.name + " at " + std::to_string(pos));
    ASSERT_EQ(found.count(pos), 1u);
    const RecoveredRecord& r = *found[pos];
    if (lost.count(pos) != 0) {
      EXPECT_EQ(r.parent, RecoveredRecord::kLostAndFound);
      EXPECT_FALSE(r.by_link);
      continue;
    }
    EXPECT_NE(r.parent, RecoveredRecord::kLostAndFound);
    EXPECT_EQ(recovery.ParentPos(r), entry.parent);
    original_lists[entry.parent].push_back(pos);
    placed.insert(pos);
  }
  // The surviving records of each list in their order.
  for (const auto& [parent, children] : original_lists) {
    std::vector<int32_t> known;
    for (const int32_t pos : recovered_lists[parent]) {
      if (placed.count(pos) != 0) known.push_back(pos);
    }
    EXPECT_EQ(known, children) << "the list of " << parent;
  }

  // The new file: sound, and every record in it with the name and data it had.
  std::string written;
  std::string error;
  ASSERT_TRUE(WriteRecoveredFile(
      db, recovery,
      [&](const void* bytes, size_t n) {
        written.append(static_cast<const char*>(bytes), n);
        return true;
      },
      {}, &error))
      << error;
  original.fs_.SetContents("new.pdb", written);
  DatabaseFile fresh;
  ASSERT_TRUE(AttachExistingDatabase(fresh, "new.pdb", AccessMode::kReadOnly));
  std::vector<std::string> problems;
  FileCheck check(fresh, [&](const std::string& line) { problems.push_back(line); });
  ASSERT_TRUE(check.Start());
  TreeWalk walk(fresh, 0);
  walk.OnRefused([&](const RefusedLink& link) { check.Refused(link); });
  size_t next = 0;
  while (walk.Next()) {
    const PointerRecord record = walk.record();
    const Entry entry = Read(fresh);
    check.Visit(record, walk.arrival());
    if (entry.name == kLostAndFoundName && next < recovery.records().size() &&
        recovery.records()[next].parent == RecoveredRecord::kLostAndFound) {
      continue;
    }
    ASSERT_LT(next, recovery.records().size());
    const int32_t old = recovery.records()[next++].pos;
    const auto known = original.entries_.find(old);
    if (known == original.entries_.end()) continue;
    DatabaseFile& source = db;
    source.Datapointer.Load(old);
    const Entry kept = Read(source);
    EXPECT_EQ(entry.name, kept.name) << old;
    if (record.ContentKind() == kDefinitionKind) {
      // A definition's block holds its fields: what a wrong Length reached past them is not kept.
      EXPECT_EQ(entry.data, kept.data.substr(0, entry.data.size())) << old;
    } else {
      EXPECT_EQ(entry.data, kept.data) << old;
    }
    // Where the old file loads a definition for the record, the new one loads the same fields.
    if (source.Datapointer.Current.DefinitionLink() > 0) {
      LoadDefinitionOfCurrent(source);
      if (source.DefinitionBuffer.DefinitionsLoaded) {
        const std::string fields = FieldBytes(source);
        ASSERT_GT(record.DefinitionLink(), 0) << old;
        fresh.Datapointer.Current = record;  // check.Visit moved the cursor
        LoadDefinitionOfCurrent(fresh);
        EXPECT_EQ(FieldBytes(fresh), fields) << old;
      }
    }
    if (kept.name == known->second.name) continue;  // else its header did not survive
    EXPECT_EQ(kept.name, "") << old;
  }
  check.Finish();
  EXPECT_EQ(next, recovery.records().size());
  EXPECT_EQ(problems, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Damages, RecoveryTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecoveryUndamagedTest, EveryRecordIsReachedByLinkInTheWalksPlace) {
  Original original;
  Recovery recovery;
  ASSERT_TRUE(recovery.Run(original.db_));
  ASSERT_EQ(recovery.records().size(), original.entries_.size());
  EXPECT_EQ(recovery.scanned(), 0);
  for (const RecoveredRecord& r : recovery.records()) {
    const Entry& entry = original.entries_.at(r.pos);
    EXPECT_TRUE(r.by_link);
    EXPECT_EQ(recovery.ParentPos(r), entry.parent);
    EXPECT_EQ(r.ord, entry.ord);
  }
}

// A definition whose parent is lost: the old file loads its own fields for its records, and so
// does the new one, whose check names the lost parent again.
TEST(RecoveredFileTest, ADefinitionWhoseParentIsLostKeepsItsRecordsValues) {
  testing::MemoryFileSystem fs;
  fs.Install();
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachNewDatabase(db, "parent.pdb"));
  const std::vector<int32_t> made = testing::BuildTree(db, "Definitions\nData\n  Folk\n");
  const int32_t person = AddDefinition(db, "Person", {Field("Navn", kStringType, 9, 8)});
  const int32_t ansatt = AddDefinition(
      db, "Ansatt", {Field("Person", kParentReferenceType, 0, 0), Field("Nr", kIntegerType, 4, 4)});
  db.Datapointer.Load(made[2]);
  const int32_t row = AddDataRecord(db, kRight, ansatt, Values().String("Kari", 9).Integer(7));
  std::string bytes = fs.Contents("parent.pdb");
  Put32(bytes, Get32(bytes, person + pointer_offset::kHeaderLink), 7);  // "Person" is gone
  fs.SetContents("parent.pdb", bytes);
  DatabaseFile old;
  ASSERT_TRUE(AttachExistingDatabase(old, "parent.pdb", AccessMode::kReadOnly));
  old.Datapointer.Load(row);
  LoadDefinitionOfCurrent(old);
  ASSERT_TRUE(old.DefinitionBuffer.DefinitionsLoaded);
  ASSERT_EQ(old.DefinitionBuffer.Fields.size(), 2u);  // its own only
  const std::string fields = FieldBytes(old);

  Recovery recovery;
  ASSERT_TRUE(recovery.Run(old));
  std::string written, error;
  ASSERT_TRUE(WriteRecoveredFile(
      old, recovery,
      [&](const void* b, size_t n) {
        written.append(static_cast<const char*>(b), n);
        return true;
      },
      {}, &error));
  fs.SetContents("new.pdb", written);
  DatabaseFile fresh;
  ASSERT_TRUE(AttachExistingDatabase(fresh, "new.pdb", AccessMode::kReadOnly));
  std::vector<std::string> problems;
  FileCheck check(fresh, [&](const std::string& line) { problems.push_back(line); });
  ASSERT_TRUE(check.Start());
  int rows = 0;
  for (TreeWalk walk(fresh, 0); walk.Next();) {
    const PointerRecord record = walk.record();
    check.Visit(record, walk.arrival());
    if (record.DefinitionLink() == 0) continue;
    ++rows;
    fresh.Datapointer.Current = record;
    LoadDefinitionOfCurrent(fresh);
    EXPECT_EQ(FieldBytes(fresh), fields);
  }
  check.Finish();
  EXPECT_EQ(rows, 1);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(kParentNotFound), std::string::npos) << problems[0];
}

TEST(RecordScanTest, FindsEveryWholeRecordAndNothingThatOnlyLooksLikeOne) {
  Original original;
  std::string bytes = original.bytes_;
  // A copy of a record at a position it does not name, and one whose Length is wrong.
  const std::string copy = bytes.substr(static_cast<size_t>(original.kunder_), kPointerRecordSize);
  bytes += copy;
  std::string wrong = copy;
  Put32(wrong, 0, 255);
  Put32(wrong, 4, static_cast<int32_t>(bytes.size()));
  bytes += wrong;
  original.fs_.SetContents("scan.pdb", bytes);
  DatabaseFile db;
  ASSERT_TRUE(AttachExistingDatabase(db, "scan.pdb", AccessMode::kReadOnly));
  std::vector<int32_t> expected = {0};
  for (const auto& [pos, entry] : original.entries_) expected.push_back(pos);
  EXPECT_EQ(ScanPointerRecords(db), expected);
}

TEST(RecordScanTest, FindsTheRecordsAmongBytesMadeToLookLikeTheirMagic) {
  // Megabytes of the magic's length byte and of magics cut short, the records among them on both
  // sides of the scan's pieces: the search for the byte gives way to the search for the text.
  std::string bytes(3 << 20, '\x1f');
  const std::string near(kStoredMagic, kStoredMagicSize - 1);
  for (size_t at = 4096; at + 64 < bytes.size(); at += 1000) bytes.replace(at, near.size(), near);
  std::vector<int32_t> expected = {0};
  for (const int32_t pos :
       {1000, (1 << 20) - 130, (1 << 20) + 200, (2 << 20) + 77, (3 << 20) - 256}) {
    expected.push_back(pos);
  }
  for (const int32_t pos : expected) {
    PointerRecord r;
    r.SetLength(kPointerRecordSize);
    r.SetPos(pos);
    r.SetMagic();
    bytes.replace(static_cast<size_t>(pos), kPointerRecordSize,
                  reinterpret_cast<const char*>(r.data()), kPointerRecordSize);
  }
  testing::MemoryFileSystem fs;
  fs.Install();
  fs.SetContents("magic.pdb", bytes);
  DatabaseFile db;
  ASSERT_TRUE(AttachExistingDatabase(db, "magic.pdb", AccessMode::kReadOnly));
  EXPECT_EQ(ScanPointerRecords(db), expected);
}

}  // namespace
}  // namespace lat

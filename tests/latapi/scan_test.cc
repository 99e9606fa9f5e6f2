#include "latapi/scan.h"

#include <gtest/gtest.h>

#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/position_stack.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_db.h"

namespace lat {
namespace {

using testing::AddBelow;
using testing::AddRight;
using testing::BuildTree;
using testing::LogCapture;
using testing::MemoryDatabase;

class ScanTest : public ::testing::Test {
 protected:
  // Writes a link field of the record at pos straight into the file, as damage would.
  void Poke(int32_t pos, int32_t offset, int32_t value) { m_.Poke32(pos + offset, value); }
  // Some positions of the caller's own, which no scan may disturb.
  void SaveSomePositions() {
    for (int32_t pos : {0, 256, 0}) {
      dp_.Load(pos);
      PushPosition(db_);
    }
  }
  void ExpectSameStack(const PositionStack& before) {
    EXPECT_EQ(db_.PositionStack.Count, before.Count);
    EXPECT_EQ(db_.PositionStack.Slots, before.Slots);
  }

  MemoryDatabase m_;
  DatabaseFile& db_ = m_.db;
  Datapointer& dp_ = m_.db.Datapointer;
};

// A record, its whole sub-list, then the record below: depth first, first match wins.
TEST_F(ScanTest, FindsTheFirstMatchInDepthFirstOrder) {
  std::vector<int32_t> at = BuildTree(db_,
                                      "System\n"       // 0
                                      "  Version\n"    // 1
                                      "    1.0\n"      // 2
                                      "Definitions\n"  // 3
                                      "  User\n"       // 4: deeper, but earlier in order
                                      "    Twin\n"     // 5
                                      "  Twin\n"       // 6
                                      "User\n"         // 7
                                      "Data\n"         // 8
                                      "  Data\n");     // 9: the parent wins
  struct Case {
    const char* text;
    int index;  // -1: not found
  } cases[] = {
      {"System", 0}, {"1.0", 2},  {"User", 4},   {"Twin", 5}, {"Data", 8},
      {"data", -1},  {"Use", -1}, {"User ", -1}, {"", -1},
  };
  for (const Case& c : cases) {
    dp_.Load(at[1]);
    int32_t result = ScanForString(db_, c.text);
    if (c.index < 0) {
      EXPECT_EQ(result, -1) << c.text;
      EXPECT_EQ(dp_.Current.Pos(), at[1]) << c.text;
    } else {
      EXPECT_EQ(result, at[c.index]) << c.text;
      EXPECT_EQ(dp_.Current.Pos(), at[c.index]) << c.text;
      EXPECT_EQ(dp_.ReadHeader(), c.text);
    }
  }
}

// Callers may search for a name they have just read: the walk reuses that buffer.
TEST_F(ScanTest, ATextReadFromTheHeaderBufferIsSearchedAsItWas) {
  std::vector<int32_t> at = BuildTree(db_, "A\nB\nTarget\n");
  dp_.Load(at[2]);
  std::string_view name = dp_.ReadHeaderName();
  dp_.Load(at[0]);
  EXPECT_EQ(ScanForString(db_, name), at[2]);
}

TEST_F(ScanTest, TheRootAndTheListRightOfItAreNeverSearched) {
  dp_.SetHeader("Root");
  AddRight(db_, "Beside");
  dp_.Load(0);
  AddBelow(db_, "Below");
  EXPECT_EQ(ScanForString(db_, "Root"), -1);
  EXPECT_EQ(ScanForString(db_, "Beside"), -1);
  EXPECT_GT(ScanForString(db_, "Below"), 0);
}

TEST_F(ScanTest, AFailedScanPutsEverythingBack) {
  LogCapture log(/*verbose=*/true);
  std::vector<int32_t> at = BuildTree(db_, "A\n  B\nC\n");
  SaveSomePositions();
  PositionStack before = db_.PositionStack;
  dp_.Load(at[1]);
  dp_.Current.SetContentKind(99);  // changed by hand, not stored yet
  dp_.LastDirection = kRight;
  PointerRecord cursor = dp_.Current;

  EXPECT_EQ(ScanForString(db_, "Missing"), -1);
  EXPECT_EQ(dp_.Current, cursor);
  EXPECT_EQ(dp_.LastDirection, kRight);
  ExpectSameStack(before);
  EXPECT_EQ(log.Lines().back(), "LATAPI: ScanForString Failed. Search: Missing");

  EXPECT_EQ(ScanForString(db_, "C"), at[2]);
  ExpectSameStack(before);
}

TEST_F(ScanTest, AFullPositionStackDoesNotMatter) {
  std::vector<int32_t> at = BuildTree(db_, "A\n  B\n    C\n");
  while (PushPosition(db_) > -1) {
  }
  PositionStack before = db_.PositionStack;
  EXPECT_EQ(ScanForString(db_, "C"), at[2]);
  EXPECT_EQ(ScanForString(db_, "X"), -1);
  ExpectSameStack(before);
}

TEST_F(ScanTest, DeepTreesAreWalkedAndLeftInOrder) {
  const int kDepth = 400;
  std::string outline;
  for (int i = 0; i < kDepth; ++i)
    outline += std::string(2 * i, ' ') + "L" + std::to_string(i) + "\n";
  outline += "Tail\n";
  std::vector<int32_t> at = BuildTree(db_, outline);
  EXPECT_EQ(ScanForString(db_, "L399"), at[kDepth - 1]);
  EXPECT_EQ(ScanForString(db_, "Tail"), at[kDepth]);  // found only after climbing all 400
  EXPECT_EQ(ScanForString(db_, "Nothing"), -1);
  EXPECT_EQ(db_.PositionStack.Count, 0);
}

TEST_F(ScanTest, CyclesEndTheScan) {
  std::vector<int32_t> at = BuildTree(db_, "A\n  B\n  C\nD\n");
  Poke(at[2], 12, at[1]);  // C.Down = B: the sub-list never ends
  Poke(at[3], 20, at[3]);  // D.Right = D: its own sub-list
  dp_.Load(at[3]);
  PointerRecord cursor = dp_.Current;
  EXPECT_EQ(ScanForString(db_, "Missing"), -1);
  EXPECT_EQ(dp_.Current, cursor);
  EXPECT_EQ(ScanForString(db_, "C"), at[2]);
}

TEST_F(ScanTest, ABrokenLinkEndsOnlyItsOwnList) {
  std::vector<int32_t> at = BuildTree(db_, "A\n  B\n  C\nD\n  E\nF\n");
  Poke(at[1], 12, 1 << 20);  // B.Down leads past the end
  Poke(at[3], 20, 1 << 20);  // D.Right too
  EXPECT_EQ(ScanForString(db_, "C"), -1);
  EXPECT_EQ(ScanForString(db_, "E"), -1);
  EXPECT_EQ(ScanForString(db_, "F"), at[5]);
}

TEST_F(ScanTest, NoFileNoScan) {
  LogCapture log(/*verbose=*/true);
  DatabaseFile unopened;
  EXPECT_EQ(ScanForString(unopened, "Data"), -1);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ScanTest, PositionStackHolds254) {
  for (int i = 0; i < 253; ++i) ASSERT_EQ(PushPosition(db_), 0);
  int32_t a = AddBelow(db_, "A");
  EXPECT_EQ(PushPosition(db_), a);
  EXPECT_EQ(PushPosition(db_), -1);
  EXPECT_EQ(db_.PositionStack.Count, 254);
  EXPECT_EQ(db_.PositionStack.Slots[255], 0);

  dp_.Load(0);
  EXPECT_EQ(PopPosition(db_), a);  // loads the most recent
  EXPECT_EQ(dp_.Current.Pos(), a);
  EXPECT_EQ(DropPosition(db_), a);  // removes one without moving
  EXPECT_EQ(db_.PositionStack.Count, 252);
  while (db_.PositionStack.Count > 0) PopPosition(db_);
  EXPECT_EQ(dp_.Current.Pos(), 0);
  EXPECT_EQ(PopPosition(db_), -1);
  EXPECT_EQ(DropPosition(db_), -1);
}

}  // namespace
}  // namespace lat

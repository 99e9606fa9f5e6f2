#include "latapi/datapointer.h"

#include <gtest/gtest.h>
#include <functional>

#include "common/felles.h"
#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/options.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_db.h"

namespace lat {
namespace {

using testing::AddBelow;
using testing::AddRight;
using testing::BuildTree;
using testing::LogCapture;
using testing::MemoryDatabase;
using testing::RecordAt;

const DateTime kNow = EncodeDateTime({2026, 12, 24, 13, 4, 5});

class DatapointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockForTesting([] { return kNow; });
    ReadOnlyDatabase() = false;
  }
  void TearDown() override {
    SetClockForTesting({});
    ReadOnlyDatabase() = false;
  }

  // Writes a link field of the record at pos straight into the file, as damage would.
  void Poke(int32_t pos, int32_t offset, int32_t value) { m_.Poke32(pos + offset, value); }

  MemoryDatabase m_;
  DatabaseFile& db_ = m_.db;
  Datapointer& dp_ = m_.db.Datapointer;
};

TEST_F(DatapointerTest, NewFileHoldsOnlyTheRootByteForByte) {
  std::string expected(256, '\0');
  expected[0] = 0;
  expected[1] = 1;  // Length 256, little-endian
  expected[104] = 31;
  expected.replace(105, 31, "LATTISAN-POINTER-RECORD-H050962");
  EXPECT_EQ(m_.bytes(), expected);
  EXPECT_EQ(dp_.Current.Pos(), 0);
  EXPECT_EQ(dp_.LastDirection, kDown);
}

TEST_F(DatapointerTest, WorkedExampleLaysOutRecordsAtTheFileEnd) {
  EXPECT_EQ(AddBelow(db_, "System"), 256);
  EXPECT_EQ(m_.bytes().size(), 776u);
  EXPECT_EQ(AddRight(db_, "Version"), 776);
  EXPECT_EQ(m_.bytes().size(), 1296u);

  PointerRecord root = RecordAt(db_, 0);
  PointerRecord system = RecordAt(db_, 256);
  PointerRecord version = RecordAt(db_, 776);
  EXPECT_EQ(root.Down(), 256);
  EXPECT_EQ(root.Created(), 0.0);
  EXPECT_EQ(root.Modified(), kNow);
  EXPECT_EQ(system.Pos(), 256);
  EXPECT_EQ(system.Up(), 0);
  EXPECT_EQ(system.Right(), 776);
  EXPECT_EQ(system.HeaderLink(), 512);
  EXPECT_EQ(system.ContentKind(), 1);
  EXPECT_EQ(system.Length(), 256u);
  EXPECT_EQ(system.Magic(), kPointerMagic);
  EXPECT_EQ(system.Created(), kNow);
  EXPECT_EQ(system.Modified(), kNow);
  EXPECT_EQ(version.Left(), 256);
  EXPECT_EQ(version.HeaderLink(), 1032);
  EXPECT_EQ(version.ContentKind(), 1);

  HeaderRecord header;
  m_.bytes().copy(reinterpret_cast<char*>(header.data()), 264, 512);
  EXPECT_EQ(header.Length(), 264);
  EXPECT_EQ(DecodeFixed16(header.data() + 2), 0);
  EXPECT_EQ(header.OwnerPos(), 256);
  EXPECT_EQ(header.Name(), "System");
  EXPECT_EQ(dp_.ReadHeader(), "Version");
}

TEST_F(DatapointerTest, NewDownBetweenTwoRecordsLinksBothWaysOnDisk) {
  LogCapture log(/*verbose=*/true);
  int32_t a = AddBelow(db_, "A");
  int32_t b = AddBelow(db_, "B");
  dp_.Load(a);
  size_t writes_before = m_.fs.write_positions().size();
  ASSERT_EQ(dp_.NewDown(), 0);
  int32_t n = dp_.Current.Pos();

  EXPECT_EQ(n, 1296);
  EXPECT_EQ(RecordAt(db_, a).Down(), n);
  EXPECT_EQ(RecordAt(db_, n).Up(), a);
  EXPECT_EQ(RecordAt(db_, n).Down(), b);
  EXPECT_EQ(RecordAt(db_, b).Up(), n);
  EXPECT_EQ(dp_.Current, RecordAt(db_, n));
  // The neighbour first, then the new record at the end, then the far neighbour.
  std::vector<int64_t> order(m_.fs.write_positions().begin() + writes_before,
                             m_.fs.write_positions().end());
  EXPECT_EQ(order, (std::vector<int64_t>{a, n, b}));
  EXPECT_EQ(log.Lines().back(), "LATAPI: Datapointer.NewDown pos: 1296");
}

// Only NewDown has a verbose line of its own.
TEST_F(DatapointerTest, NewRightAndNewLeftKeepBothNeighbours) {
  int32_t p = AddBelow(db_, "P");
  int32_t r = AddRight(db_, "R");
  LogCapture log(/*verbose=*/true);
  dp_.Load(p);
  ASSERT_EQ(dp_.NewRight(), 0);
  int32_t n = dp_.Current.Pos();
  EXPECT_EQ(RecordAt(db_, p).Right(), n);
  EXPECT_EQ(RecordAt(db_, n).Left(), p);
  EXPECT_EQ(RecordAt(db_, n).Right(), r);
  EXPECT_EQ(RecordAt(db_, r).Left(), n);

  dp_.Load(r);
  ASSERT_EQ(dp_.NewLeft(), 0);
  int32_t l = dp_.Current.Pos();
  EXPECT_EQ(RecordAt(db_, n).Right(), l);
  EXPECT_EQ(RecordAt(db_, l).Left(), n);
  EXPECT_EQ(RecordAt(db_, l).Right(), r);
  EXPECT_EQ(RecordAt(db_, r).Left(), l);
  EXPECT_EQ(RecordAt(db_, l).ContentKind(), 0);
  EXPECT_EQ(RecordAt(db_, l).HeaderLink(), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DatapointerTest, NewInDirectionFollowsTheLastDirection) {
  int32_t a = AddBelow(db_, "A");
  int32_t b = AddRight(db_, "B");
  struct Case {
    uint8_t direction;
    int32_t result;
    int32_t (PointerRecord::*link_from_b)() const;  // where the new record must hang
  } cases[] = {
      {kDown, 0, &PointerRecord::Down},
      {kLeft, 0, &PointerRecord::Left},
      {kRight, 0, &PointerRecord::Right},
      {kUp, -1, nullptr},
      {0, -1, nullptr},
      {5, -1, nullptr},
  };
  for (const Case& c : cases) {
    dp_.Load(b);
    dp_.LastDirection = c.direction;
    size_t size = m_.bytes().size();
    EXPECT_EQ(dp_.NewInDirection(), c.result) << int(c.direction);
    if (c.result == 0) {
      EXPECT_EQ((RecordAt(db_, b).*c.link_from_b)(), static_cast<int32_t>(size));
    } else {
      EXPECT_EQ(m_.bytes().size(), size);
      EXPECT_EQ(dp_.Current.Pos(), b);
    }
  }
  // After a move up the insert direction is 2: nothing is made.
  dp_.Load(a);
  dp_.MoveUp();
  size_t size = m_.bytes().size();
  EXPECT_EQ(dp_.NewInDirection(), -1);
  EXPECT_EQ(m_.bytes().size(), size);
}

// An insert with a far neighbour steps to it and back: LastDirection is the step back, so an
// insert in that direction right after is refused after NewDown (up is no insert direction)
// and goes the other way after the sideways ones. Without a far neighbour the direction is
// left as it was.
TEST_F(DatapointerTest, InsertsLeaveTheDirectionOfTheirStepBack) {
  // Each setup leaves the cursor on the record to insert next to.
  auto below_with_far = [&] {
    const int32_t p = AddBelow(db_, "P");
    AddBelow(db_, "F");
    dp_.Load(p);
  };
  auto right_with_far = [&] {
    const int32_t p = AddBelow(db_, "P");
    AddRight(db_, "F");
    dp_.Load(p);
  };
  auto left_with_far = [&] {
    AddBelow(db_, "F");
    AddRight(db_, "P");
  };
  auto alone = [&] { AddBelow(db_, "P"); };
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::function<int32_t()> insert;
    uint8_t direction;  // LastDirection after the insert; kDown before it
    int32_t again;      // NewInDirection right after
  };
  auto down = [&] { return dp_.NewDown(); };
  auto right = [&] { return dp_.NewRight(); };
  auto left = [&] { return dp_.NewLeft(); };
  const Case cases[] = {
      {"down, far", below_with_far, down, kUp, -1},
      {"right, far", right_with_far, right, kLeft, 0},
      {"left, far", left_with_far, left, kRight, 0},
      {"down", alone, down, kDown, 0},
      {"right", alone, right, kDown, 0},
      {"left", alone, left, kDown, 0},
  };
  for (const Case& c : cases) {
    c.setup();
    dp_.LastDirection = kDown;
    ASSERT_EQ(c.insert(), 0) << c.what;
    const int32_t made = dp_.Current.Pos();
    EXPECT_EQ(dp_.LastDirection, c.direction) << c.what;
    const size_t size = m_.bytes().size();
    EXPECT_EQ(dp_.NewInDirection(), c.again) << c.what;
    if (c.again == -1) {
      EXPECT_EQ(dp_.Current.Pos(), made) << c.what;
      EXPECT_EQ(m_.bytes().size(), size) << c.what;
    } else {
      EXPECT_EQ(m_.bytes().size(), size + 256) << c.what;
    }
  }
}

TEST_F(DatapointerTest, NewWithHeaderThatCannotInsertRenamesNothing) {
  int32_t a = AddBelow(db_, "A");
  size_t size = m_.bytes().size();
  dp_.NewWithHeader(kUp, "B");
  EXPECT_EQ(dp_.Current.Pos(), a);
  EXPECT_EQ(dp_.ReadHeader(), "A");
  EXPECT_EQ(m_.bytes().size(), size);
}

TEST_F(DatapointerTest, MovesOnARootOnlyFile) {
  LogCapture log(/*verbose=*/true);
  struct Case {
    int32_t (Datapointer::*move)();
    uint8_t direction;
    const char* line;
  } cases[] = {
      {&Datapointer::MoveDown, kDown, "LATAPI: There is no pointer down from pos 0"},
      {&Datapointer::MoveUp, kUp, "LATAPI: There is no pointer up from pos 0"},
      {&Datapointer::MoveLeft, kLeft, "LATAPI: There is no pointer left from pos 0"},
      {&Datapointer::MoveRight, kRight, "LATAPI: There is no pointer right from pos 0"},
  };
  for (const Case& c : cases) {
    Datapointer& dp = dp_;  // g++ 12's UBSan misjudges a member pointer called through dp_
    int32_t result = (dp.*c.move)();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dp_.LastDirection, c.direction);
    EXPECT_EQ(dp_.Current.Pos(), 0);
    EXPECT_EQ(log.Lines().back(), c.line);
  }
  EXPECT_EQ(dp_.First(), -1);
  EXPECT_TRUE(dp_.IsLast());
}

TEST_F(DatapointerTest, RecordBelowTheRootHasNoWayUp) {
  AddBelow(db_, "A");
  EXPECT_EQ(dp_.MoveUp(), -1);
  EXPECT_EQ(dp_.First(), -1);
  EXPECT_EQ(dp_.Current.Pos(), 256);
  EXPECT_EQ(dp_.MoveLeft(), -1);
}

TEST_F(DatapointerTest, FirstAndGotoRow) {
  std::vector<int32_t> rows = BuildTree(db_, "Head\n  R1\n  R2\n  R3\n");
  EXPECT_EQ(dp_.First(), 0);
  EXPECT_EQ(dp_.Current.Pos(), rows[1]);
  EXPECT_EQ(dp_.First(), -1);  // already at the top

  struct Case {
    int32_t n, result, row;  // row: index into rows of where the cursor ends
  } cases[] = {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, -1, 3}, {9, -1, 3}, {0, -1, 1}, {-5, -1, 1}};
  for (const Case& c : cases) {
    dp_.Load(rows[2]);
    dp_.LastDirection = kRight;
    EXPECT_EQ(dp_.GotoRow(c.n), c.result) << c.n;
    EXPECT_EQ(dp_.Current.Pos(), rows[c.row]) << c.n;
    EXPECT_EQ(dp_.LastDirection, kDown);
  }
}

TEST_F(DatapointerTest, CyclicListsEndFirstAndGotoRow) {
  std::vector<int32_t> rows = BuildTree(db_, "Head\n  R1\n  R2\n");
  Poke(rows[1], 8, rows[2]);   // R1.Up = R2: going up never reaches the top
  Poke(rows[2], 12, rows[1]);  // R2.Down = R1: going down never reaches the end
  dp_.Load(rows[2]);
  EXPECT_EQ(dp_.First(), -1);
  dp_.Load(rows[1]);
  EXPECT_EQ(dp_.GotoRow(1000000), -1);
}

TEST_F(DatapointerTest, HeadersCreatedAndRenamed) {
  LogCapture log(/*verbose=*/true);
  int32_t a = AddBelow(db_, "A");
  EXPECT_EQ(log.Lines().back(), "LATAPI: creating header \"A\" at offset 512");
  size_t size = m_.bytes().size();
  dp_.SetHeader("Renamed");
  EXPECT_EQ(dp_.Current.HeaderLink(), 512);
  EXPECT_EQ(m_.bytes().size(), size);
  EXPECT_EQ(dp_.ReadHeader(), "Renamed");
  EXPECT_EQ(RecordAt(db_, a).ContentKind(), 1);

  std::string long_name(300, 'x');
  dp_.SetHeader(long_name);
  EXPECT_EQ(dp_.ReadHeader(), long_name.substr(0, 255));

  dp_.SetHeader("");  // an existing header takes the empty name too
  EXPECT_EQ(dp_.ReadHeader(), "");
  EXPECT_EQ(dp_.Current.HeaderLink(), 512);
  EXPECT_EQ(m_.bytes().size(), size);
  EXPECT_EQ(RecordAt(db_, a).ContentKind(), 1);

  dp_.NewDown();  // no header; an empty name makes none
  size = m_.bytes().size();
  dp_.SetHeader("");
  EXPECT_EQ(dp_.Current.HeaderLink(), 0);
  EXPECT_EQ(m_.bytes().size(), size);
}

TEST_F(DatapointerTest, HeaderReadsWithoutLinkOrWithDamage) {
  AddBelow(db_, "A");
  dp_.NewDown();
  int32_t reads = m_.fs.reads();
  EXPECT_EQ(dp_.ReadHeader(), "");
  EXPECT_EQ(dp_.ReadAltHeader(), "");
  EXPECT_EQ(m_.fs.reads(), reads);

  // A stored length above 264 reads as 264 bytes.
  dp_.Load(256);
  m_.Poke16(512, 60000);
  EXPECT_EQ(dp_.ReadHeader(), "A");

  // A link past the end gives no name, not the one read before.
  dp_.Current.SetHeaderLink(1 << 20);
  dp_.Current.SetAltHeaderLink(1 << 20);
  EXPECT_EQ(dp_.ReadHeader(), "");
  EXPECT_EQ(dp_.ReadAltHeader(), "");

  dp_.Current.SetAltHeaderLink(512);
  EXPECT_EQ(dp_.ReadAltHeader(), "A");

  // The alternate header is read whole whatever its stored length says; the main one by it.
  m_.Poke16(512, 8);
  EXPECT_EQ(dp_.ReadAltHeader(), "A");
  dp_.Current.SetHeaderLink(512);
  EXPECT_EQ(dp_.ReadHeader(), "");
}

TEST_F(DatapointerTest, RenameOfAHeaderCutShortWritesNothing) {
  AddBelow(db_, "A");
  std::string& bytes = m_.fs.MutableContents(m_.path);
  bytes.resize(512 + 100);  // the header record loses its tail
  dp_.SetHeader("B");
  EXPECT_EQ(m_.bytes().size(), 612u);
}

TEST_F(DatapointerTest, UnreadableFarNeighbourIsNotRewritten) {
  int32_t a = AddBelow(db_, "A");
  int32_t b = AddBelow(db_, "B");
  dp_.Load(a);
  dp_.Current.SetDown(1 << 20);  // a damaged link to below
  std::string before_b = m_.bytes().substr(b, 256);
  ASSERT_EQ(dp_.NewDown(), 0);
  int32_t n = dp_.Current.Pos();
  EXPECT_EQ(n, static_cast<int32_t>(m_.bytes().size()) - 256);
  EXPECT_EQ(dp_.Current, RecordAt(db_, n));
  EXPECT_EQ(RecordAt(db_, n).Up(), a);
  EXPECT_EQ(m_.bytes().substr(b, 256), before_b);
}

TEST_F(DatapointerTest, StoringAtAPositionOutsideTheFileWritesNothing) {
  AddBelow(db_, "A");
  std::string before = m_.bytes();
  for (int32_t pos : {-256, 1 << 20}) {
    dp_.Current.SetPos(pos);
    dp_.Save();
    EXPECT_LT(dp_.StoreAt(pos), 0) << pos;
    EXPECT_EQ(m_.bytes(), before) << pos;
  }
}

TEST_F(DatapointerTest, ReadOnlyDatabaseInsertChangesNoByte) {
  AddBelow(db_, "A");
  std::string before = m_.bytes();
  ReadOnlyDatabase() = true;
  dp_.NewWithHeader(kDown, "B");
  dp_.NewWithHeader(kRight, "C");
  EXPECT_EQ(m_.bytes(), before);
}

TEST_F(DatapointerTest, NoFileAttachedAnswersMinusOneAndTouchesNothing) {
  LogCapture log(/*verbose=*/true);
  DatabaseFile unopened;
  Datapointer& dp = unopened.Datapointer;
  dp.Init(&unopened);
  dp.Current.SetDown(256);
  dp.Current.SetHeaderLink(512);
  for (auto op : {&Datapointer::MoveDown, &Datapointer::MoveUp, &Datapointer::MoveLeft,
                  &Datapointer::MoveRight, &Datapointer::First, &Datapointer::NewDown,
                  &Datapointer::NewRight, &Datapointer::NewLeft, &Datapointer::Save}) {
    EXPECT_EQ((dp.*op)(), -1);
  }
  EXPECT_EQ(dp.Load(0), -1);
  EXPECT_EQ(dp.GotoRow(1), -1);
  EXPECT_EQ(dp.ReadHeader(), "");
  dp.SetHeader("X");
  EXPECT_EQ(dp.Current.HeaderLink(), 512);
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace lat

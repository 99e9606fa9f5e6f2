// A paint after a scroll steps from a record whose row is known, never from the first record:
// whatever the path, the rows painted are those GotoRow finds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "latapi/database_file.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/painter.h"
#include "viewer/recording_canvas.h"

namespace lat {
namespace {

constexpr int kRecords = 400;

class ScrollTest : public testing::ViewerTest {
 protected:
  void SetUp() override {
    testing::ViewerTest::SetUp();
    std::string outline = "Data\n";
    for (int i = 0; i < kRecords; ++i) outline += "  r" + std::to_string(i) + "\n";
    const std::vector<int32_t> made = testing::BuildTree(db_, outline);
    list_.assign(made.begin() + 1, made.end());
  }

  // The records of rows top, top + 1, ... as the list holds them.
  std::vector<int32_t> Expected(int32_t top) const {
    std::vector<int32_t> rows;
    for (int32_t k = 0; k < view_.VisibleRows; ++k) {
      const auto row = static_cast<size_t>(std::min(top + k, kRecords - 1));
      if (top + k < kRecords || k == 0) rows.push_back(list_[row]);
    }
    return rows;
  }
  std::vector<int32_t> Painted() const {
    const size_t shown =
        std::min<size_t>(static_cast<size_t>(view_.VisibleRows),
                         static_cast<size_t>(std::max(kRecords - view_.TopRow, 1)));
    return {view_.RowPositions.begin(), view_.RowPositions.begin() + static_cast<long>(shown)};
  }

  testing::MemoryDatabase mem_;
  DatabaseFile& db_ = mem_.db;
  RecordingCanvas canvas_;
  ViewState view_;
  std::vector<int32_t> list_;
};

// Small steps and jumps both ways, to the ends and past them, from the cursor at the middle.
TEST_F(ScrollTest, RowsAfterAnyScrollAreTheListsRows) {
  db_.Datapointer.Load(list_[200]);
  LayoutRows(db_, view_, canvas_);
  PaintRows(db_, view_, canvas_);
  std::mt19937 random(18);
  std::vector<int32_t> tops = {0, 1, 0, 365, 364, 366, 399, 3, 180, 200, 0};
  for (int i = 0; i < 60; ++i) tops.push_back(static_cast<int32_t>(random() % kRecords));
  for (int32_t top : tops) {
    view_.TopRow = top;
    PaintRows(db_, view_, canvas_);
    ASSERT_EQ(Painted(), Expected(top)) << "top row " << top;
    EXPECT_EQ(db_.Datapointer.Current.Pos(), list_[200]) << "the cursor is put back";
  }
}

// A list shortened behind the layout's back: the paint stops at its end, as GotoRow would, and
// the next paint does not trust the record it did not reach.
TEST_F(ScrollTest, AListThatEndsEarlierThanLaidOut) {
  db_.Datapointer.Load(list_[0]);
  LayoutRows(db_, view_, canvas_);
  PaintRows(db_, view_, canvas_);
  db_.Datapointer.Load(list_[99]);  // the list now ends at r99
  db_.Datapointer.Current.SetDown(0);
  db_.Datapointer.Save();
  db_.Datapointer.Load(list_[0]);
  view_.TopRow = 150;
  PaintRows(db_, view_, canvas_);
  EXPECT_EQ(view_.RowPositions[0], list_[99]);
  view_.TopRow = 140;
  PaintRows(db_, view_, canvas_);
  EXPECT_EQ(view_.RowPositions[0], list_[99]);
  view_.TopRow = 2;
  PaintRows(db_, view_, canvas_);
  EXPECT_EQ(view_.RowPositions[0], list_[2]);
}

}  // namespace
}  // namespace lat

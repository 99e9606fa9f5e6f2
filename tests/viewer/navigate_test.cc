#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "latapi/database_file.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/painter.h"
#include "viewer/recording_canvas.h"

namespace lat {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr int32_t kRow = 13;  // the default RecordingCanvas: the zones end at x 14 and 28

enum Record { kData, kKunder, kK1, kK2, kLenke, kVidere, kInngang, kBort };

// main.pdb: "Kunder" with a sub-list, "Lenke" to x2 of other.pdb, "Videre" whose sub-list
// begins with a link that searches x1 in other.pdb, and "Bort" to a file that is not there.
class NavigateTest : public testing::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    fs_.Install();
    ASSERT_TRUE(testing::AttachNewDatabase(other_, "other.pdb"));
    const std::vector<int32_t> x = testing::BuildTree(other_, "Data\n  x1\n  x2\n");
    ASSERT_TRUE(testing::AttachNewDatabase(db_, "main.pdb"));
    main_ = testing::BuildTree(
        db_, "Data\n  Kunder\n    k1\n    k2\n  Lenke\n  Videre\n    Inngang\n  Bort\n");
    testing::MakeLink(db_, main_[kLenke], "other.pdb", x[2]);
    testing::MakeLink(db_, main_[kInngang], "other.pdb", 0, "x1");
    testing::MakeLink(db_, main_[kBort], "gone.pdb", 0);
  }

  void ShowFrom(Record record) {
    db_.Datapointer.Load(main_[record]);
    LayoutRows(db_, view_, canvas_);
    PaintRows(db_, view_, canvas_);
    canvas_.Clear();
  }

  // The rows drawn since the last header row (all of them when none was painted).
  std::vector<std::string> RowTexts() const {
    std::vector<std::string> texts;
    for (const DrawCall& call : canvas_.calls()) {
      if (call.kind == DrawKind::kFill && call.color == kGrey) texts.clear();
      if (call.kind == DrawKind::kText && call.box.Top >= kRow) {
        texts.emplace_back(canvas_.TextOf(call));
      }
    }
    return texts;
  }

  testing::MemoryFileSystem fs_;
  DatabaseFile other_;
  DatabaseFile db_;
  std::vector<int32_t> main_;
  RecordingCanvas canvas_;
  ViewState view_;
};

struct ClickCase {
  const char* name;
  Record start;
  int32_t x;
  int32_t row;  // screen row clicked
  int32_t result;
  const char* file;                // the database shown afterwards
  std::vector<std::string> shown;  // the rows painted by the click
  int32_t selected;
};

class ClickZoneTest : public NavigateTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickZoneTest, ShowsTheListTheZoneLeadsTo) {
  const ClickCase& c = GetParam();
  ShowFrom(c.start);
  EXPECT_EQ(NavigateClick(db_, c.x, c.row * kRow + 1, canvas_, view_), c.result);
  EXPECT_EQ(db_.FileName, c.file);
  EXPECT_THAT(RowTexts(), ElementsAreArray(c.shown));
  EXPECT_EQ(view_.SelectedRow, c.selected);
  EXPECT_EQ(db_.PositionStack.Count, 0);
}

// The list of "Kunder" is Kunder, Lenke, Videre, Bort; a click that only selects repaints the
// old and the new selection.
INSTANTIATE_TEST_SUITE_P(
    Zones, ClickZoneTest,
    ::testing::Values(
        ClickCase{"ParentOfTheFirstRecord",
                  kK2,
                  14,
                  1,
                  1,
                  "main.pdb",
                  {"Kunder", "Lenke", "Videre", "Bort"},
                  0},
        ClickCase{"SubList", kLenke, 15, 1, 1, "main.pdb", {"k1", "k2"}, 0},
        ClickCase{"LinkToAPosition", kKunder, 20, 2, 1, "other.pdb", {"x1", "x2"}, 1},
        ClickCase{"SubListBeginningWithALink", kKunder, 28, 3, 1, "other.pdb", {"x1", "x2"}, 0},
        ClickCase{
            "ParentZoneWithoutParent", kKunder, 14, 2, -1, "main.pdb", {"Kunder", "Lenke"}, 1},
        ClickCase{"RightOfTheMargin", kKunder, 29, 1, -1, "main.pdb", {"Kunder", "Kunder"}, 0},
        ClickCase{"HeaderRowRightOfTheMargin", kLenke, 100, 0, -1, "main.pdb", {}, 1}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST_F(NavigateTest, ALinkToAMissingFileShowsNothing) {
  ShowFrom(kKunder);
  EXPECT_EQ(NavigateClick(db_, 20, 4 * kRow + 1, canvas_, view_), 1);
  EXPECT_FALSE(db_.IsOpen());
  EXPECT_EQ(view_.RowCount, 0);
  EXPECT_FALSE(fs_.Has("gone.pdb"));  // a name found in a database never creates a file
  canvas_.Clear();
  EXPECT_EQ(NavigateClick(db_, 20, kRow + 1, canvas_, view_), -1);
  EXPECT_THAT(canvas_.calls(), IsEmpty());
}

}  // namespace
}  // namespace lat

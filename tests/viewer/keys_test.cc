#include "viewer/keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "latapi/database_file.h"
#include "latapi/open.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/show.h"
#include "viewer/painter.h"
#include "viewer/recording_canvas.h"

namespace lat {
namespace {

using ::testing::StartsWith;
using K = ViewKey;

constexpr int32_t kRow = 13;  // the default RecordingCanvas: 35 rows under the header

class KeysTest : public testing::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    fs_.Install();
  }

  std::vector<int32_t> Make(DatabaseFile& db, const Text& path, std::string_view outline) {
    EXPECT_TRUE(testing::AttachNewDatabase(db, path));
    return testing::BuildTree(db, outline);
  }

  void ShowFrom(int32_t pos) {
    db_.Datapointer.Load(pos);
    LayoutRows(db_, view_, canvas_);
    PaintRows(db_, view_, canvas_);
  }

  int32_t Press(ViewKey key) { return PressKey(db_, view_, canvas_, key); }
  int32_t CursorPos() const { return db_.Datapointer.Current.Pos(); }
  // The yellow fill last drawn, as a screen row.
  int32_t YellowRow() const {
    int32_t row = -1;
    for (const DrawCall& call : canvas_.Calls(DrawKind::kFill)) {
      if (call.color == kYellow) row = call.box.Top / kRow;
    }
    return row;
  }

  testing::MemoryFileSystem fs_;
  DatabaseFile db_;
  ViewState view_;
  RecordingCanvas canvas_;
};

Text DataList(int n) {
  Text outline = "Data\n";
  for (int i = 1; i <= n; ++i) outline += "  R" + Dec(i) + "\n";
  return outline;
}

struct MoveCase {
  const char* name;
  int32_t start;                  // the selected row
  std::optional<int32_t> scroll;  // a TopRow set as the scroll bar sets it, before the keys
  std::vector<ViewKey> keys;
  int32_t result;  // of the last key
  int32_t selected;
  int32_t top;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

class MoveKeyTest : public KeysTest, public ::testing::WithParamInterface<MoveCase> {};

// 50 records, 35 shown: TopRow runs from 0 to 15.
TEST_P(MoveKeyTest, MovesTheSelectionIntoView) {
  const MoveCase& c = GetParam();
  const std::vector<int32_t> pos = Make(db_, "long.pdb", DataList(50));
  ShowFrom(pos[c.start + 1]);
  if (c.scroll) {
    view_.TopRow = *c.scroll;
    PaintRows(db_, view_, canvas_);
  }
  int32_t result = 0;
  for (ViewKey key : c.keys) result = Press(key);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(view_.SelectedRow, c.selected);
  EXPECT_EQ(view_.TopRow, c.top);
  EXPECT_EQ(CursorPos(), pos[c.selected + 1]);
  EXPECT_EQ(view_.RowPositions[c.selected - c.top], pos[c.selected + 1]);
  if (result >= 0) {
    EXPECT_EQ(YellowRow(), c.selected - c.top + 1);
  }
  EXPECT_EQ(db_.PositionStack.Count, 0);
}

INSTANTIATE_TEST_SUITE_P(
    List, MoveKeyTest,
    ::testing::Values(MoveCase{"Down", 0, {}, {K::kDown}, 0, 1, 0},
                      MoveCase{"DownPastTheLastShownScrollsOne", 34, {}, {K::kDown}, 0, 35, 1},
                      MoveCase{"UpAtTheTop", 0, {}, {K::kUp}, -1, 0, 0},
                      MoveCase{"DownAtTheEnd", 49, {}, {K::kDown}, -1, 49, 15},
                      MoveCase{"UpAboveTheTopShownScrollsOne", 20, 20, {K::kUp}, 0, 19, 19},
                      MoveCase{"PageDown", 0, {}, {K::kPageDown}, 0, 35, 1},
                      MoveCase{
                          "PageDownStopsAtTheLast", 0, {}, {K::kPageDown, K::kPageDown}, 0, 49, 15},
                      MoveCase{"PageUp", 49, {}, {K::kPageUp}, 0, 14, 14},
                      MoveCase{"End", 0, {}, {K::kEnd}, 0, 49, 15},
                      MoveCase{"HomeAfterEnd", 0, {}, {K::kEnd, K::kHome}, 0, 0, 0},
                      // Scrolled away by the bar: the key starts from the selection.
                      MoveCase{"DownScrollsBackToTheSelection", 0, 15, {K::kDown}, 0, 1, 1},
                      MoveCase{"UpAtTheTopScrolledAway", 0, 15, {K::kUp}, 0, 0, 0}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

// main.pdb: "Kunder" with a sub-list, "Lenke" to x2 of other.pdb, "Bort" to a file that is not
// there; a sub-list three levels deep under "Dypt".
class TreeKeyTest : public KeysTest {
 protected:
  enum { kData, kKunder, kK1, kK2, kK3, kLenke, kBort, kDypt, kMidt, kBunn, kFunnet };

  void SetUp() override {
    KeysTest::SetUp();
    other_ = Make(other_db_, "other.pdb", "Data\n  x1\n  x2\n");
    main_ = Make(db_, "main.pdb",
                 "Data\n  Kunder\n    k1\n    k2\n    k3\n  Lenke\n  Bort\n"
                 "  Dypt\n    Midt\n      Bunn\n        Funnet\n");
    testing::MakeLink(db_, main_[kLenke], "other.pdb", other_[2]);
    testing::MakeLink(db_, main_[kBort], "gone.pdb", 0);
  }

  DatabaseFile other_db_;
  std::vector<int32_t> other_;
  std::vector<int32_t> main_;
};

TEST_F(TreeKeyTest, RightAndEnterGoIntoTheSubListLeftAndBackspaceToTheParent) {
  struct Case {
    int start;
    ViewKey key;
    int32_t result;
    int at;  // the record current afterwards
    int32_t selected;
  };
  const Case cases[] = {
      {kKunder, K::kRight, 1, kK1, 0},     {kKunder, K::kEnter, 1, kK1, 0},
      {kK1, K::kLeft, 1, kKunder, 0},      {kK3, K::kLeft, 1, kKunder, 0},  // from any row
      {kK2, K::kBackspace, 1, kKunder, 0}, {kKunder, K::kLeft, 1, kData, 0},
      {kK1, K::kRight, -1, kK1, 0},     // no sub-list
      {kData, K::kLeft, -1, kData, 0},  // the top-level list has no parent
  };
  for (const Case& c : cases) {
    ShowFrom(main_[c.start]);
    EXPECT_EQ(Press(c.key), c.result) << c.start << " " << int(c.key);
    EXPECT_EQ(CursorPos(), main_[c.at]) << c.start << " " << int(c.key);
    EXPECT_EQ(view_.SelectedRow, c.selected) << c.start << " " << int(c.key);
    EXPECT_EQ(db_.PositionStack.Count, 0);
  }
}

TEST_F(TreeKeyTest, RightOnALinkFollowsIt) {
  ShowFrom(main_[kLenke]);
  EXPECT_EQ(Press(K::kRight), 1);
  EXPECT_EQ(db_.FileName, "other.pdb");
  EXPECT_EQ(CursorPos(), other_[2]);
  EXPECT_EQ(view_.SelectedRow, 1);
}

TEST_F(TreeKeyTest, NothingMovesWithoutAnOpenDatabase) {
  ShowFrom(main_[kBort]);
  ASSERT_EQ(Press(K::kEnter), 1);
  ASSERT_FALSE(db_.IsOpen());
  canvas_.Clear();
  for (ViewKey key : {K::kDown, K::kEnd, K::kRight, K::kLeft}) EXPECT_EQ(Press(key), -1);
  EXPECT_TRUE(canvas_.calls().empty());
}

TEST_F(TreeKeyTest, FindShowsTheListOfTheRecordFoundWithItSelected) {
  ShowFrom(main_[kKunder]);
  EXPECT_EQ(FindRecord(db_, view_, canvas_, "Funnet"), 1);
  EXPECT_EQ(CursorPos(), main_[kFunnet]);
  EXPECT_EQ(view_.RowCount, 1);
  EXPECT_EQ(FindRecord(db_, view_, canvas_, "k3"), 1);
  EXPECT_EQ(view_.SelectedRow, 2);
  EXPECT_EQ(view_.RowPositions[0], main_[kK1]);
  EXPECT_EQ(db_.PositionStack.Count, 0);
}

TEST_F(TreeKeyTest, FindOfAMissingNameLeavesTheViewAndTheCursor) {
  ShowFrom(main_[kK2]);
  const ViewState before = view_;
  canvas_.Clear();
  for (std::string_view name : {"Ingen", "funnet", "x1"}) {  // x1 is in the other file
    EXPECT_EQ(FindRecord(db_, view_, canvas_, name), -1) << name;
    EXPECT_EQ(CursorPos(), main_[kK2]);
    EXPECT_EQ(view_.SelectedRow, before.SelectedRow);
    EXPECT_EQ(view_.RowPositions, before.RowPositions);
  }
  EXPECT_TRUE(canvas_.calls().empty());
}

TEST_F(TreeKeyTest, BackReturnsToTheFileAndTheRecordTheLinkWasFollowedFrom) {
  LinkHistory history;
  ShowFrom(main_[kKunder]);
  // Lenke is clicked in its second zone while Kunder is selected.
  EXPECT_EQ(history.Click(db_, view_, canvas_, 20, 2 * kRow + 1), 1);
  ASSERT_EQ(db_.FileName, "other.pdb");
  EXPECT_EQ(history.size(), 1u);
  EXPECT_EQ(history.GoBack(db_, view_, canvas_), 1);
  EXPECT_EQ(db_.FileName, "main.pdb");
  EXPECT_EQ(CursorPos(), main_[kLenke]);
  EXPECT_EQ(view_.SelectedRow, 1);
  EXPECT_EQ(view_.RowPositions[1], main_[kLenke]);
  EXPECT_EQ(history.size(), 0u);
  EXPECT_EQ(history.GoBack(db_, view_, canvas_), -1);
  EXPECT_EQ(db_.FileName, "main.pdb");
  EXPECT_EQ(db_.PositionStack.Count, 0);
}

TEST_F(TreeKeyTest, BackAlsoFromAFileThatCouldNotBeOpened) {
  LinkHistory history;
  ShowFrom(main_[kBort]);
  EXPECT_EQ(history.Press(db_, view_, canvas_, K::kEnter), 1);
  ASSERT_FALSE(db_.IsOpen());
  EXPECT_EQ(history.GoBack(db_, view_, canvas_), 1);
  EXPECT_TRUE(db_.IsOpen());
  EXPECT_EQ(CursorPos(), main_[kBort]);
  EXPECT_FALSE(fs_.Has("gone.pdb"));
}

TEST_F(TreeKeyTest, OnlyFollowedLinksAreRememberedAndOnlyTheLatestOnes) {
  LinkHistory history;
  ShowFrom(main_[kKunder]);
  history.Press(db_, view_, canvas_, K::kRight);    // a sub-list
  history.Click(db_, view_, canvas_, 5, kRow + 1);  // back to the parent list
  history.Press(db_, view_, canvas_, K::kDown);
  EXPECT_EQ(history.size(), 0u);
  EXPECT_EQ(db_.PositionStack.Count, 0);
  for (size_t i = 0; i < LinkHistory::kMaxOrigins + 2; ++i) {
    ShowFrom(main_[kLenke]);
    history.Press(db_, view_, canvas_, K::kRight);
    Open(db_, "main.pdb");
  }
  EXPECT_EQ(history.size(), LinkHistory::kMaxOrigins);
}

TEST(ViewKeyNamedTest, KnowsTheNamesOfShow) {
  EXPECT_EQ(ViewKeyNamed("PageDown"), K::kPageDown);
  EXPECT_EQ(ViewKeyNamed("Backspace"), K::kBackspace);
  EXPECT_EQ(ViewKeyNamed("Enter"), K::kEnter);
  EXPECT_EQ(ViewKeyNamed("down"), std::nullopt);
  EXPECT_EQ(ViewKeyNamed(""), std::nullopt);
}

// `lattisan show --key` on the grid: the keys in order with the clicks.
class ShowKeyTest : public KeysTest {
 protected:
  void SetUp() override {
    KeysTest::SetUp();
    Make(db_, "t.pdb", "Data\n  A\n    A1\n    A2\n  B\n  C\n");
  }

  int Run(const std::vector<Text>& args) {
    out_.str("");
    err_.str("");
    return ShowCommand(args, out_, err_);
  }

  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(ShowKeyTest, KeysMoveAsInTheWindow) {
  struct Case {
    std::vector<Text> args;
    const char* output;
  };
  const Case cases[] = {
      {{"t.pdb", "--key", "Down"}, "\n< > A\n *  B\n    C\n"},
      {{"t.pdb", "--key", "End", "--key", "Up"}, "\n< > A\n *  B\n    C\n"},
      {{"t.pdb", "--key", "PageDown"}, "\n< > A\n    B\n *  C\n"},
      {{"t.pdb", "--key", "Enter"}, "\n<*  A1\n    A2\n"},
      {{"t.pdb", "--key", "Right", "--key", "Down", "--key", "Backspace"},
       "\n<*> A\n    B\n    C\n"},
      // In the order given: a key after a click moves from what the click selected, and a key
      // before it from the first screen.
      {{"t.pdb", "--click", "20,3", "--key", "Up"}, "\n< > A\n *  B\n    C\n"},
      {{"t.pdb", "--key", "End", "--click", "3,1"}, "\n<*  A1\n    A2\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), kExitOk) << c.args.back() << err_.str();
    EXPECT_EQ(out_.str(), c.output) << c.args.back();
  }
}

TEST_F(ShowKeyTest, RefusesAMissingOrUnknownKey) {
  EXPECT_EQ(Run({"t.pdb", "--key"}), kExitUsage);
  EXPECT_THAT(err_.str(), StartsWith("lattisan show: --key mangler NAVN\n"));
  EXPECT_EQ(Run({"t.pdb", "--key", "Tab"}), kExitUsage);
  EXPECT_THAT(err_.str(), StartsWith("lattisan show: ukjent tast: Tab\n"));
  EXPECT_EQ(out_.str(), "");
}

TEST(ParseShowArgumentsTest, KeysKeepTheirPlaceAmongTheClicks) {
  ShowRequest request;
  std::string error;
  ASSERT_TRUE(ParseShowArguments(
      {"t.pdb", "--key", "Up", "--click", "1,2", "--key", "End", "--key", "Left"}, &request,
      &error));
  EXPECT_EQ(request.keys, (std::vector<GridKey>{{K::kUp, 0}, {K::kEnd, 1}, {K::kLeft, 1}}));
  EXPECT_EQ(request.clicks, (std::vector<GridClick>{{1, 2}}));
}

}  // namespace
}  // namespace lat

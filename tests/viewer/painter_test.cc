#include "viewer/painter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "latapi/open.h"
#include "latapi/position_stack.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/recording_canvas.h"

namespace lat {
namespace {

using testing::AddData;
using testing::AddDefinition;
using testing::BuildTree;
using ::testing::ElementsAre;
using testing::Field;
using ::testing::IsEmpty;
using testing::Values;

// Metrics of the default RecordingCanvas: characters 7 wide, rows 13 high, 514 x 472: the
// margin is 28, the discs have h = 3 and the second zone starts at 14.
constexpr int32_t kRow = 13;

class PainterTest : public testing::ViewerTest {
 protected:
  void Show() {
    LayoutRows(db_, view_, canvas_);
    PaintRows(db_, view_, canvas_);
  }

  // "Data" with one named record per name; their positions.
  std::vector<int32_t> List(int count) {
    std::string outline = "Data\n";
    for (int i = 0; i < count; ++i) outline += "  r" + std::to_string(i) + "\n";
    std::vector<int32_t> made = BuildTree(db_, outline);
    return std::vector<int32_t>(made.begin() + 1, made.end());
  }

  // The texts drawn below the header row, in order.
  std::vector<std::string> RowTexts() const {
    std::vector<std::string> texts;
    for (const TextCall& call : canvas_.Texts()) {
      if (call.y >= kRow) texts.push_back(call.text);
    }
    return texts;
  }

  testing::MemoryDatabase mem_;
  DatabaseFile& db_ = mem_.db;
  RecordingCanvas canvas_;
  ViewState view_;
};

// A list of two records of the definition "Kunde": a text cut to 5 characters, a hidden field,
// an integer and a text whose name is longer than its column.
class CustomerListTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    std::vector<int32_t> made = BuildTree(db_, "Definitions\nData\n");
    const int32_t kunde = AddDefinition(
        db_, "Kunde",
        {Field("Navn", testing::kString, 21, 5),
         testing::HiddenField("Skjult", testing::kInteger, 4),
         Field("Antall", testing::kInteger, 4, 6), Field("Beskrivelse", testing::kString, 11, 4)});
    db_.Datapointer.Load(made[1]);
    first_ =
        AddData(db_, kRight, kunde,
                Values().String("Kristiansand", 21).Integer(99).Integer(7).String("abcdefgh", 11));
    second_ =
        AddData(db_, kDown, kunde, Values().String("Bo", 21).Integer(1).Integer(-3).String("", 11));
    db_.Datapointer.Load(first_);
  }

  int32_t first_ = 0;
  int32_t second_ = 0;
};

TEST_F(CustomerListTest, NamesStandAboveTheirColumnsAndValuesAreCutToTheirWidth) {
  Show();
  EXPECT_THAT(
      canvas_.Texts(),
      ElementsAre(TextCall{28, 0, "Navn", kWhite, true}, TextCall{63, 0, "Antall", kWhite, true},
                  TextCall{105, 0, "Besk", kWhite, true}, TextCall{28, 13, "Krist", kBlack, false},
                  TextCall{63, 13, "7", kBlack, false}, TextCall{105, 13, "abcd", kBlack, false},
                  TextCall{28, 26, "Bo", kBlack, false}, TextCall{63, 26, "-3", kBlack, false},
                  TextCall{105, 26, "", kBlack, false}));
  EXPECT_EQ(view_.PenX, 28);
  EXPECT_EQ(db_.Datapointer.Current.Pos(), first_);
}

TEST_F(CustomerListTest, BandsAreGreyYellowAndWhiteAndTheFirstRecordHasItsParentDisc) {
  Show();
  std::vector<DrawCall> fills = canvas_.Calls(DrawKind::kFill);
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[0].box, (Rect{0, 0, 514, 472}));  // the layout clears the paint area
  EXPECT_EQ(fills[1].color, kGrey);
  EXPECT_EQ(fills[1].box, (Rect{0, 0, 514, 13}));
  EXPECT_EQ(fills[2].color, kYellow);
  EXPECT_EQ(fills[2].box, (Rect{0, 13, 514, 26}));
  EXPECT_EQ(fills[3].color, kWhite);
  EXPECT_EQ(fills[3].box, (Rect{0, 26, 514, 39}));
  std::vector<DrawCall> discs = canvas_.Calls(DrawKind::kEllipse);
  ASSERT_EQ(discs.size(), 1u);
  EXPECT_EQ(discs[0].color, kRed);
  EXPECT_EQ(discs[0].box, (Rect{3, 16, 9, 22}));
  EXPECT_EQ(canvas_.brush(), kWhite);
  EXPECT_EQ(canvas_.font_color(), kBlack);
  EXPECT_FALSE(canvas_.bold());
}

TEST_F(CustomerListTest, SelectingRepaintsTheOldAndTheNewRowAndLeavesTheCursorThere) {
  Show();
  canvas_.Clear();
  SelectRowAt(db_, view_, canvas_, 2 * kRow + 5);
  EXPECT_EQ(view_.SelectedRow, 1);
  EXPECT_EQ(db_.Datapointer.Current.Pos(), second_);
  std::vector<DrawCall> fills = canvas_.Calls(DrawKind::kFill);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].color, kWhite);
  EXPECT_EQ(fills[0].box.Top, kRow);
  EXPECT_EQ(fills[1].color, kYellow);
  EXPECT_EQ(fills[1].box.Top, 2 * kRow);
  EXPECT_THAT(RowTexts(), ElementsAre("Krist", "7", "abcd", "Bo", "-3", ""));
  EXPECT_EQ(canvas_.brush(), kWhite);
}

TEST_F(CustomerListTest, ClicksOnTheHeaderOrBelowTheLastRowChangeNothing) {
  Show();
  for (int32_t y : {-1, 0, kRow - 1, 3 * kRow, 100 * kRow}) {
    canvas_.Clear();
    SelectRowAt(db_, view_, canvas_, y);
    EXPECT_THAT(canvas_.calls(), IsEmpty()) << y;
    EXPECT_EQ(view_.SelectedRow, 0) << y;
    EXPECT_EQ(db_.Datapointer.Current.Pos(), first_) << y;
  }
}

TEST_F(PainterTest, CaptionsOfRecordsWithoutDefinitionAndTheirDiscs) {
  std::vector<int32_t> made = BuildTree(db_, "System\n  Version\nLinked\n  Row\nPlain\n");
  testing::MakeLink(db_, made[2], "other.pdb", 256);
  db_.Datapointer.Load(0);
  Show();
  EXPECT_THAT(canvas_.Texts(), ElementsAre(TextCall{28, 13, "[START]", kBlack, true},
                                           TextCall{28, 26, "System", kNavy, true},
                                           TextCall{28, 39, "Linked", kBlack, true},
                                           TextCall{28, 52, "Plain", kBlack, true}));
  std::vector<DrawCall> discs = canvas_.Calls(DrawKind::kEllipse);
  ASSERT_EQ(discs.size(), 3u);
  EXPECT_EQ(discs[0].color, kNavy);
  EXPECT_EQ(discs[0].box, (Rect{17, 29, 23, 35}));
  // A link that also has a sub-list: the yellow disc covers the navy one.
  EXPECT_EQ(discs[1].color, kNavy);
  EXPECT_EQ(discs[2].color, kYellow);
  EXPECT_EQ(discs[2].box, (Rect{17, 42, 23, 48}));
}

struct LayoutCase {
  int current;
  int32_t top_row;
};

class LayoutTest : public PainterTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, TheSelectedRowIsTheLastOneShownWhenItIsFarDown) {
  const std::vector<int32_t> rows = List(50);
  db_.Datapointer.Load(rows[GetParam().current]);
  Show();
  EXPECT_EQ(view_.RowHeight, 13);
  EXPECT_EQ(view_.CharWidth, 7);
  EXPECT_EQ(view_.VisibleRows, 35);
  EXPECT_EQ(view_.RowCount, 50);
  EXPECT_EQ(view_.SelectedRow, GetParam().current);
  EXPECT_EQ(view_.TopRow, GetParam().top_row);
  EXPECT_EQ(view_.RowPositions[0], rows[GetParam().top_row]);
  const std::vector<DrawCall> fills = canvas_.Calls(DrawKind::kFill);
  const int selected_screen_row = GetParam().current - GetParam().top_row + 1;
  EXPECT_EQ(fills[static_cast<size_t>(selected_screen_row) + 1].color, kYellow);
  EXPECT_EQ(db_.Datapointer.Current.Pos(), rows[GetParam().current]);
}

INSTANTIATE_TEST_SUITE_P(FiftyRows, LayoutTest,
                         ::testing::Values(LayoutCase{0, 0}, LayoutCase{34, 0}, LayoutCase{35, 1},
                                           LayoutCase{40, 6}, LayoutCase{49, 15}));

TEST_F(PainterTest, AListOfOneRecord) {
  const std::vector<int32_t> rows = List(1);
  db_.Datapointer.Load(rows[0]);
  Show();
  EXPECT_EQ(view_.RowCount, 1);
  EXPECT_EQ(view_.SelectedRow, 0);
  EXPECT_EQ(view_.TopRow, 0);
  EXPECT_THAT(RowTexts(), ElementsAre("r0"));
}

TEST_F(PainterTest, ARowWithoutLoadableDefinitionKeepsItsScreenRow) {
  std::vector<int32_t> made = BuildTree(db_, "Data\n  Ghost\n  Broken\n  After\n");
  testing::SetLinks(db_, made[2], made[1], 0);  // "Ghost" names no definition
  db_.Datapointer.Load(made[1]);
  Show();
  EXPECT_THAT(canvas_.Texts(), ElementsAre(TextCall{28, 13, "Ghost", kBlack, true},
                                           TextCall{28, 39, "After", kBlack, true}));
  EXPECT_EQ(view_.RowPositions[1], made[2]);
  EXPECT_EQ(view_.RowPositions[2], made[3]);

  // A click on the row that shows "After" selects "After".
  canvas_.Clear();
  SelectRowAt(db_, view_, canvas_, 3 * kRow + 1);
  EXPECT_EQ(db_.Datapointer.Current.Pos(), made[3]);
  EXPECT_THAT(canvas_.Texts(), ElementsAre(TextCall{28, 13, "Ghost", kBlack, true},
                                           TextCall{28, 39, "After", kBlack, true}));

  // The broken row on its own: an empty band, no disc, and the pen one row further down.
  canvas_.Clear();
  db_.Datapointer.Load(made[2]);
  view_.PenY = 2 * kRow;
  EXPECT_EQ(PaintRow(db_, view_, canvas_), -1);
  EXPECT_EQ(view_.PenY, 3 * kRow);
  EXPECT_EQ(view_.PenX, 28);
  ASSERT_EQ(canvas_.calls().size(), 1u);
  EXPECT_EQ(canvas_.calls()[0].kind, DrawKind::kFill);
}

TEST_F(PainterTest, ARowWhoseValuesAreOutsideTheFileEndsThePaintCleanly) {
  std::vector<int32_t> made = BuildTree(db_, "Definitions\nData\n  Broken\n  Next\n");
  const int32_t plain = AddDefinition(db_, "Plain", {Field("Nr", testing::kInteger, 4, 4)});
  testing::SetLinks(db_, made[2], plain, 1 << 20);
  db_.Datapointer.Load(made[3]);
  ASSERT_NE(PushPosition(db_), -1);  // someone else's saved position
  Show();
  EXPECT_FALSE(PaintingNow());
  EXPECT_EQ(db_.PositionStack.Count, 1);
  EXPECT_EQ(db_.PositionStack.Slots[1], made[3]);
  EXPECT_EQ(db_.Datapointer.Current.Pos(), made[3]);
  EXPECT_THAT(RowTexts(), IsEmpty());  // "Next" is not reached
  EXPECT_THAT(canvas_.Calls(DrawKind::kEllipse), IsEmpty());

  // The row "Next" would have had is blank: a click there selects nothing, neither the record
  // nor the root a slot of no paint once pointed at.
  canvas_.Clear();
  const int32_t selected = view_.SelectedRow;
  SelectRowAt(db_, view_, canvas_, 2 * kRow + 1);
  EXPECT_EQ(view_.SelectedRow, selected);
  EXPECT_EQ(db_.Datapointer.Current.Pos(), made[3]);
  EXPECT_THAT(canvas_.calls(), IsEmpty());

  canvas_.Clear();  // the next paint is not dropped
  PaintRows(db_, view_, canvas_);
  EXPECT_EQ(canvas_.Calls(DrawKind::kFill).size(), 2u);
}

TEST_F(PainterTest, ATallPaintAreaShowsMoreThan81Rows) {
  const std::vector<int32_t> rows = List(100);
  canvas_.SetClipRect({0, 0, 514, 101 * kRow});
  db_.Datapointer.Load(rows[0]);
  Show();
  EXPECT_EQ(view_.VisibleRows, 100);
  ASSERT_GE(view_.RowPositions.size(), 100u);
  EXPECT_EQ(view_.RowPositions[99], rows[99]);
  EXPECT_EQ(canvas_.Texts().back(), (TextCall{28, 100 * kRow, "r99", kBlack, true}));
  SelectRowAt(db_, view_, canvas_, 99 * kRow + 1);
  EXPECT_EQ(view_.SelectedRow, 98);
  EXPECT_EQ(db_.Datapointer.Current.Pos(), rows[98]);
}

TEST_F(PainterTest, ADatabaseThatFailedToOpenShowsNothingAndIgnoresClicks) {
  DatabaseFile failed;
  Open(failed, "missing.pdb");
  ASSERT_FALSE(failed.IsOpen());
  const int32_t reads = mem_.fs.reads();
  LayoutRows(failed, view_, canvas_);
  EXPECT_EQ(canvas_.calls().size(), 1u);  // the paint area cleared
  EXPECT_EQ(view_.RowCount, 0);
  canvas_.Clear();
  PaintRows(failed, view_, canvas_);
  SelectRowAt(failed, view_, canvas_, kRow + 1);
  EXPECT_EQ(NavigateClick(failed, 20, kRow + 1, canvas_, view_), -1);
  EXPECT_THAT(canvas_.calls(), IsEmpty());
  EXPECT_FALSE(PaintingNow());
  EXPECT_EQ(mem_.fs.reads(), reads);
}

TEST_F(PainterTest, CountingAListWithACycleEnds) {
  std::vector<int32_t> made = BuildTree(db_, "Data\n  a\n  b\n");
  db_.Datapointer.Load(made[2]);
  db_.Datapointer.Current.SetDown(made[1]);
  db_.Datapointer.Save();
  db_.Datapointer.Load(made[1]);
  Show();
  EXPECT_LE(view_.RowCount, db_.RecordLimit());
  EXPECT_EQ(db_.Datapointer.Current.Pos(), made[1]);
  EXPECT_EQ(db_.PositionStack.Count, 0);
}

TEST_F(PainterTest, APaintRequestDuringAPaintIsDropped) {
  List(3);
  LayoutRows(db_, view_, canvas_);
  canvas_.Clear();
  PaintingNow() = true;
  PaintRows(db_, view_, canvas_);
  EXPECT_THAT(canvas_.calls(), IsEmpty());
}

}  // namespace
}  // namespace lat

// The window's wheel, keys, find, back and status line, on top of its mouse and scroll bar.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <string>

#include "tests/viewer/window/desk_form_fixture.h"
#include "viewer/content_kind.h"
#include "viewer/window/deskunit.h"

namespace lat {
namespace {

using ::testing::StartsWith;

using testing::DataList;
using testing::kSecondZone;
using testing::kYellowPixel;
using testing::RowY;

class DeskFormUxTest : public testing::DeskFormFixture {
 protected:
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(form_.get(), key, modifiers);
  }
  void Wheel(int angle_delta) {
    const QPointF at(200, 100);
    QWheelEvent event(at, form_->PaintBox1->mapToGlobal(at), QPoint(), QPoint(0, angle_delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(form_->PaintBox1, &event);
  }
  // Typed, or inserted where a key cannot give the character.
  void Find(const QString& name) {
    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(form_->FindEdit->isVisible());
    for (QChar c : name) {
      if (c.unicode() < 128) QTest::keyClick(form_->FindEdit, c.toLatin1());
      if (c.unicode() >= 128) form_->FindEdit->insert(c);
    }
    QTest::keyClick(form_->FindEdit, Qt::Key_Return);
  }

  const ViewState& View() { return form_->View(); }
  std::string Status() { return form_->StatusLine->text().toStdString(); }
  // The row is the list's row from 1, of rows.
  std::string RecordStatus(int32_t pos, int kind, const char* file, int row, int rows) {
    return "Posisjon " + std::to_string(pos) + "   Innhold " + ToUtf8(ContentKindName(kind)) +
           "   Fil " + file + "   rad " + std::to_string(row) + " av " + std::to_string(rows);
  }
};

TEST_F(DeskFormUxTest, KeysMoveTheSelectionOfALongListIntoView) {
  struct Case {
    Qt::Key key;
    int32_t selected;
    int32_t top;
  };
  // In sequence, from the first record selected; 35 rows are shown, the bar goes to 15.
  const Case steps[] = {
      {Qt::Key_Down, 1, 0},      {Qt::Key_Up, 0, 0},    {Qt::Key_Up, 0, 0},
      {Qt::Key_PageDown, 35, 1}, {Qt::Key_End, 49, 15}, {Qt::Key_Down, 49, 15},
      {Qt::Key_PageUp, 14, 14},  {Qt::Key_Home, 0, 0},
  };
  auto pos = MakeDatabase("long.pdb", DataList(50));
  Start({"long.pdb"});
  for (const Case& c : steps) {
    Key(c.key);
    EXPECT_EQ(View().SelectedRow, c.selected) << c.key;
    EXPECT_EQ(View().TopRow, c.top) << c.key;
    EXPECT_EQ(form_->ScrollBar1->value(), c.top) << c.key;
    EXPECT_EQ(CursorPos(), pos[c.selected + 1]) << c.key;
    EXPECT_EQ(RowColour(c.selected - c.top + 1), kYellowPixel) << c.key;
  }
}

TEST_F(DeskFormUxTest, WheelScrollsLikeTheScrollBarAndKeepsTheSelection) {
  struct Case {
    int delta;
    int32_t top;
  };
  const Case steps[] = {
      {-120, 3},   {-60, 3},  {-60, 6},  // parts of a notch add up
      {-1200, 15},                       // clamped to the bar's maximum
      {240, 9},    {1200, 0},
  };
  auto pos = MakeDatabase("long.pdb", DataList(50));
  Start({"long.pdb"});
  for (const Case& c : steps) {
    Wheel(c.delta);
    EXPECT_EQ(View().TopRow, c.top) << c.delta;
    EXPECT_EQ(form_->ScrollBar1->value(), c.top) << c.delta;
    EXPECT_EQ(View().RowPositions[0], pos[c.top + 1]) << c.delta;
    EXPECT_EQ(View().SelectedRow, 0);
    EXPECT_EQ(CursorPos(), pos[1]);
  }
}

// The bar of a short list is disabled but keeps the maximum of the long list before it.
TEST_F(DeskFormUxTest, WheelDoesNothingOnAListThatFits) {
  MakeDatabase("t.pdb", DataList(50) + "  R51\n    S1\n    S2\n");
  Start({"t.pdb"});
  Key(Qt::Key_End);
  Key(Qt::Key_Right);
  ASSERT_EQ(View().RowCount, 2);
  ASSERT_FALSE(form_->ScrollBar1->isEnabled());
  Wheel(-120);
  EXPECT_EQ(View().TopRow, 0);
  EXPECT_EQ(RowColour(1), kYellowPixel);
}

constexpr std::string_view kTree =
    "Data\n"
    "  A\n"
    "    A1\n"
    "    A2\n"
    "      Dyp\n"
    "  B\n";
enum { kData, kA, kA1, kA2, kDyp, kB };

TEST_F(DeskFormUxTest, RightAndEnterGoIntoTheSubListLeftAndBackspaceOut) {
  struct Case {
    Qt::Key key;
    int at;  // the record current afterwards
    int32_t rows;
  };
  const Case steps[] = {
      {Qt::Key_Right, kA1, 2},     {Qt::Key_Down, kA2, 2},   {Qt::Key_Enter, kDyp, 1},
      {Qt::Key_Backspace, kA2, 2}, {Qt::Key_Left, kA, 2},     // from the second row too
      {Qt::Key_Left, kData, 1},    {Qt::Key_Left, kData, 1},  // the top-level list has no parent
      {Qt::Key_Return, kA, 2},
  };
  auto pos = MakeDatabase("t.pdb", kTree);
  Start({"t.pdb"});
  for (const Case& c : steps) {
    Key(c.key);
    EXPECT_EQ(CursorPos(), pos[c.at]) << c.key;
    EXPECT_EQ(View().RowCount, c.rows) << c.key;
  }
}

TEST_F(DeskFormUxTest, FindShowsTheListOfTheRecordFoundWithItSelected) {
  auto pos = MakeDatabase("t.pdb", kTree);
  Start({"t.pdb"});
  Find("Dyp");
  EXPECT_FALSE(form_->FindEdit->isVisible());
  EXPECT_EQ(CursorPos(), pos[kDyp]);
  EXPECT_EQ(View().RowCount, 1);
  EXPECT_EQ(RowColour(1), kYellowPixel);
  EXPECT_EQ(Status(), RecordStatus(pos[kDyp], 1, "t.pdb", 1, 1));
  Find("A2");
  EXPECT_EQ(View().SelectedRow, 1);
  EXPECT_EQ(View().RowPositions[0], pos[kA1]);
}

TEST_F(DeskFormUxTest, FindOfAMissingNameSaysSoAndTheViewStays) {
  auto pos = MakeDatabase("t.pdb", kTree);
  Start({"t.pdb"});
  Key(Qt::Key_Down);
  const QImage shown = form_->PaintBox1->Image().copy();
  for (const QString& name : {QString("dypt"), QString::fromUtf8("Dyp\u4e00")}) {
    Find(name);
    EXPECT_EQ(CursorPos(), pos[kB]);
    EXPECT_TRUE(form_->PaintBox1->Image() == shown);
    EXPECT_THAT(Status(), StartsWith("Fant ikke «"));
  }
  EXPECT_EQ(Status(), "Fant ikke «Dyp?»");
  Key(Qt::Key_Up);  // the next step shows the record again
  EXPECT_EQ(Status(), RecordStatus(pos[kA], 1, "t.pdb", 1, 2));
}

TEST_F(DeskFormUxTest, EscapeClosesTheFindInputAndAnEmptyNameFindsNothing) {
  auto pos = MakeDatabase("t.pdb", kTree);
  Start({"t.pdb"});
  Key(Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(form_->FindEdit, "Dyp");
  QTest::keyClick(form_->FindEdit, Qt::Key_Down);  // the input's, not the list's
  QTest::keyClick(form_->FindEdit, Qt::Key_Escape);
  EXPECT_FALSE(form_->FindEdit->isVisible());
  EXPECT_EQ(CursorPos(), pos[kA]);
  Key(Qt::Key_F, Qt::ControlModifier);
  QTest::keyClick(form_->FindEdit, Qt::Key_Backspace);  // the last name, selected, is gone
  QTest::keyClick(form_->FindEdit, Qt::Key_Return);
  EXPECT_FALSE(form_->FindEdit->isVisible());
  EXPECT_EQ(CursorPos(), pos[kA]);
  EXPECT_EQ(Status(), RecordStatus(pos[kA], 1, "t.pdb", 1, 2));
}

TEST_F(DeskFormUxTest, BackReturnsToTheFileAndTheRecordOfTheLink) {
  auto pos = MakeDatabase("t.pdb", "Data\n  A\n  L\n  M\n");
  auto other = MakeDatabase("other.pdb", "Data\n  X\n  Y\n");
  MakeLink("t.pdb", pos[2], "other.pdb", other[2]);
  MakeLink("t.pdb", pos[3], "gone.pdb", 256);
  Start({"t.pdb"});
  const QString caption = form_->windowTitle();
  QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(kSecondZone, RowY(2)));
  ASSERT_EQ(form_->Database().FileName, "other.pdb");
  EXPECT_EQ(Status(), RecordStatus(other[2], 1, "other.pdb", 2, 2));
  Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(form_->Database().FileName, "t.pdb");
  EXPECT_EQ(CursorPos(), pos[2]);
  EXPECT_EQ(RowColour(2), kYellowPixel);
  EXPECT_EQ(Status(), RecordStatus(pos[2], 640, "t.pdb", 2, 3));
  EXPECT_EQ(form_->windowTitle(), caption);

  Key(Qt::Key_Down);
  Key(Qt::Key_Enter);  // into a file that is not there, and back again
  ASSERT_FALSE(form_->Database().IsOpen());
  EXPECT_EQ(Status(), "Fil gone.pdb (ikke åpnet)");
  Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(CursorPos(), pos[3]);
  EXPECT_EQ(RowColour(3), kYellowPixel);

  Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(Status(), "Ingen lenke å gå tilbake fra");
  EXPECT_EQ(CursorPos(), pos[3]);
}

TEST_F(DeskFormUxTest, StatusLineLiesBelowThePaintBoxOfTheDesignTimeSize) {
  MakeDatabase("long.pdb", DataList(50));
  Start({"long.pdb"});
  EXPECT_FALSE(form_->StatusLineShown());  // no display: the design-time client area only
  EXPECT_EQ(form_->size(), QSize(kClientWidth, kClientHeight));
  form_->SetStatusLineShown(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form_->StatusLine->isVisible());
  EXPECT_EQ(form_->size(), QSize(kClientWidth, kClientHeight + kStatusHeight));
  EXPECT_EQ(form_->PaintBox1->size(), QSize(514, 472));
  EXPECT_EQ(form_->skrollpanel->height(), 472);
  EXPECT_EQ(form_->StatusLine->geometry(), QRect(0, 472, kClientWidth, kStatusHeight));
  EXPECT_EQ(View().VisibleRows, 35);
  EXPECT_EQ(form_->ScrollBar1->maximum(), 15);
  form_->SetStatusLineShown(false);
  EXPECT_EQ(form_->size(), QSize(kClientWidth, kClientHeight));
  EXPECT_EQ(form_->PaintBox1->size(), QSize(514, 472));
}

}  // namespace
}  // namespace lat

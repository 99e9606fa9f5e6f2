#include "viewer/window/deskunit.h"

#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QExposeEvent>
#include <QShowEvent>
#include <QTest>
#include <QWindow>
#include <memory>

#include "latapi/open.h"
#include "tests/viewer/window/desk_form_fixture.h"

namespace lat {
namespace {

using testing::DataList;
using testing::kRow;
using testing::kSecondZone;
using testing::kYellowPixel;
using testing::RowY;

constexpr int kRedZone = 5;  // x in the margin zone up to "00"
constexpr int kText = 200;

const QColor kGreyPixel(128, 128, 128);
const QColor kWhitePixel(255, 255, 255);

class DeskFormTest : public testing::DeskFormFixture {
 protected:
  void Click(int x, int y) {
    QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(x, y));
  }

  QColor PixelAt(int x, int r) { return Image().pixelColor(x, RowY(r)); }

  bool RowHasInk(int r) {
    for (int x = 0; x < Image().width(); ++x) {
      for (int y = r * kRow; y < (r + 1) * kRow; ++y) {
        if (Image().pixelColor(x, y).lightness() < 100) return true;
      }
    }
    return false;
  }
};

constexpr std::string_view kTree =
    "System\n"
    "Data\n"
    "  A\n"
    "    A1\n"
    "  B\n";
enum { kSystem, kData, kA, kA1, kB };

TEST_F(DeskFormTest, FirstScreenShowsTheDataListWithItsFirstRecordSelected) {
  auto pos = MakeDatabase("t.pdb", kTree);
  Start({"t.pdb"});
  EXPECT_EQ(CursorPos(), pos[kA]);
  EXPECT_EQ(form_->View().RowCount, 2);
  EXPECT_EQ(form_->View().VisibleRows, 35);
  EXPECT_EQ(RowColour(0), kGreyPixel);
  EXPECT_EQ(RowColour(1), kYellowPixel);
  EXPECT_EQ(RowColour(2), kWhitePixel);
  EXPECT_EQ(PixelAt(6, 1), QColor(255, 0, 0));   // A has a parent
  EXPECT_EQ(PixelAt(20, 1), QColor(0, 0, 128));  // and a sub-list
  EXPECT_TRUE(RowHasInk(1));
}

TEST_F(DeskFormTest, ClickSelectsTheRowUnderIt) {
  auto pos = MakeDatabase("t.pdb", kTree);
  Start({"t.pdb"});
  Click(kText, RowY(2));
  EXPECT_EQ(form_->View().SelectedRow, 1);
  EXPECT_EQ(CursorPos(), pos[kB]);
  EXPECT_EQ(RowColour(1), kWhitePixel);
  EXPECT_EQ(RowColour(2), kYellowPixel);
}

TEST_F(DeskFormTest, ClicksOffTheRowsChangeNothing) {
  auto pos = MakeDatabase("t.pdb", kTree);
  Start({"t.pdb"});
  const QImage before = Image().copy();
  // Right of the margin: a click in a zone still acts on the current record.
  const QPoint clicks[] = {{kText, 5}, {kText, RowY(3)}, {kText, RowY(30)}};
  for (const QPoint& at : clicks) {
    Click(at.x(), at.y());
    EXPECT_EQ(form_->View().SelectedRow, 0) << at.x() << "," << at.y();
    EXPECT_EQ(CursorPos(), pos[kA]);
    EXPECT_TRUE(Image() == before);
  }
}

TEST_F(DeskFormTest, RedZoneShowsTheParentListWithTheParentSelected) {
  auto pos = MakeDatabase("t.pdb", kTree);
  Start({"t.pdb"});
  Click(kRedZone, RowY(1));
  EXPECT_EQ(CursorPos(), pos[kData]);
  EXPECT_EQ(form_->View().RowCount, 2);
  EXPECT_EQ(form_->View().SelectedRow, 1);
  EXPECT_EQ(RowColour(2), kYellowPixel);
}

TEST_F(DeskFormTest, SecondZoneEntersTheSubList) {
  auto pos = MakeDatabase("t.pdb", kTree);
  Start({"t.pdb"});
  Click(kSecondZone, RowY(1));
  EXPECT_EQ(CursorPos(), pos[kA1]);
  EXPECT_EQ(form_->View().RowCount, 1);
  EXPECT_EQ(form_->View().SelectedRow, 0);
  EXPECT_EQ(RowColour(1), kYellowPixel);
  EXPECT_EQ(RowColour(2), kWhitePixel);
}

// B has neither a parent link nor a sub-list: either zone only selects it.
TEST_F(DeskFormTest, ZoneWithoutItsLinkOnlySelects) {
  auto pos = MakeDatabase("t.pdb", kTree);
  for (int x : {kRedZone, kSecondZone}) {
    Start({"t.pdb"});
    Click(x, RowY(2));
    EXPECT_EQ(CursorPos(), pos[kB]) << x;
    EXPECT_EQ(form_->View().RowPositions[0], pos[kA]) << x;
    EXPECT_EQ(form_->View().SelectedRow, 1) << x;
  }
}

TEST_F(DeskFormTest, SecondZoneFollowsALinkIntoTheOtherDatabase) {
  auto pos = MakeDatabase("t.pdb", "Data\n  A\n  L\n");
  auto other = MakeDatabase("other.pdb", "Data\n  X\n  Y\n");
  MakeLink("t.pdb", pos[2], "other.pdb", other[2]);
  Start({"t.pdb"});
  const QString caption = form_->windowTitle();
  Click(kSecondZone, RowY(2));
  EXPECT_EQ(form_->Database().FileName, "other.pdb");
  EXPECT_EQ(CursorPos(), other[2]);
  EXPECT_EQ(form_->View().SelectedRow, 1);
  EXPECT_EQ(RowColour(2), kYellowPixel);
  EXPECT_EQ(form_->windowTitle(), caption);
}

TEST_F(DeskFormTest, LinkToAMissingFileShowsWhyAndIgnoresClicks) {
  auto pos = MakeDatabase("t.pdb", "Data\n  L\n");
  MakeLink("t.pdb", pos[1], "gone.pdb", 256);
  Start({"t.pdb"});
  Click(kSecondZone, RowY(1));
  EXPECT_FALSE(form_->Database().IsOpen());
  EXPECT_FALSE(fs_.Has("gone.pdb"));
  EXPECT_EQ(OpenFailureText(form_->Database()),
            W("Kan ikke åpne databasen gone.pdb: Filen fins ikke"));
  EXPECT_TRUE(RowHasInk(1));
  EXPECT_FALSE(form_->ScrollBar1->isEnabled());
  const QImage shown = Image().copy();
  Click(kSecondZone, RowY(1));
  Click(kText, RowY(2));
  EXPECT_TRUE(Image() == shown);
}

TEST_F(DeskFormTest, MissingDatabaseShowsWhyAndIsNotCreated) {
  Start({"kunder"});
  EXPECT_FALSE(form_->Database().IsOpen());
  EXPECT_FALSE(fs_.Has("kunder.PDB"));
  EXPECT_TRUE(RowHasInk(1));   // why
  EXPECT_TRUE(RowHasInk(3));   // Åpne...
  EXPECT_FALSE(RowHasInk(30));
  EXPECT_FALSE(form_->ScrollBar1->isEnabled());
  const QImage shown = Image().copy();
  Click(kRedZone, RowY(1));
  Click(kText, RowY(1));
  EXPECT_TRUE(Image() == shown);
}

TEST_F(DeskFormTest, CaptionNamesTheFileFromTheFirstArgument) {
  struct Case {
    std::vector<Text> arguments;
    Text name;
  };
  const Text long_name(300, 'a');
  const Case cases[] = {
      {{"kunder"}, "kunder.PDB"},
      {{"kunder.db"}, "kunder.db"},
      {{"data.1/kunder"}, "data.1/kunder"},
      {{"--debug", "kunder"}, "--debug.PDB"},  // the first argument, even a switch
      {{long_name}, long_name + ".PDB"},       // never cut: refused by the open, below
      {{W("Kundeliste Ærø")}, W("Kundeliste Ærø.PDB")},
  };
  for (const Case& c : cases) {
    Start(c.arguments);
    EXPECT_EQ(form_->Database().FileName, c.name);
    EXPECT_EQ(form_->windowTitle(),
              QString::fromUtf8(ToUtf8("Korvella Lattisan Viewer(" + c.name + ")")));
    EXPECT_EQ(QCoreApplication::applicationName(), QString::fromUtf8(ToUtf8(c.name)));
  }
  Start({long_name});
  EXPECT_FALSE(form_->Database().IsOpen());
  EXPECT_EQ(form_->Database().LastError, 1005);
  // Without an argument the default database, when it is there.
  MakeDatabase("lattisan.pdb", "Data\n  A\n");
  Start({});
  EXPECT_TRUE(form_->Database().IsOpen());
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Korvella Lattisan Viewer(lattisan.pdb)"));
}

TEST_F(DeskFormTest, ScrollBarFitsTheList) {
  MakeDatabase("long.pdb", DataList(50));
  Start({"long.pdb"});
  EXPECT_TRUE(form_->ScrollBar1->isEnabled());
  EXPECT_EQ(form_->ScrollBar1->maximum(), 15);
  EXPECT_EQ(form_->ScrollBar1->pageStep(), 35);
  EXPECT_EQ(form_->ScrollBar1->value(), 0);
  EXPECT_EQ(form_->ScrollBar1->height(), form_->PaintBox1->height());

  MakeDatabase("short.pdb", DataList(35));
  Start({"short.pdb"});
  EXPECT_FALSE(form_->ScrollBar1->isEnabled());
}

TEST_F(DeskFormTest, ScrollingShowsLaterRowsAndOnlyAResizeScrollsBack) {
  auto pos = MakeDatabase("long.pdb", DataList(50));
  Start({"long.pdb"});
  form_->ScrollBar1->setValue(3);
  EXPECT_EQ(form_->View().TopRow, 3);
  EXPECT_EQ(form_->View().RowPositions[0], pos[4]);
  EXPECT_EQ(form_->View().SelectedRow, 0);
  EXPECT_EQ(CursorPos(), pos[1]);
  for (int r = 1; r <= 35; ++r) EXPECT_EQ(RowColour(r), kWhitePixel) << r;

  form_->repaint();  // a paint only shows what is there
  QCoreApplication::processEvents();
  EXPECT_EQ(form_->View().TopRow, 3);
  QExposeEvent exposed(QRegion(form_->rect()));  // uncovered: shown as it was
  QCoreApplication::sendEvent(form_->windowHandle(), &exposed);
  QShowEvent restored;  // after a minimize
  QSpontaneKeyEvent::setSpontaneous(&restored);
  QCoreApplication::instance()->notify(form_.get(), &restored);  // as the system sends it
  EXPECT_EQ(form_->View().TopRow, 3);
  EXPECT_EQ(form_->ScrollBar1->value(), 3);

  form_->resize(kClientWidth, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(form_->PaintBox1->height(), 400);
  EXPECT_EQ(form_->View().TopRow, 0);
  EXPECT_EQ(form_->View().VisibleRows, 400 / kRow - 1);
  EXPECT_EQ(form_->ScrollBar1->value(), 0);
  EXPECT_EQ(form_->ScrollBar1->maximum(), 50 - 29);
  EXPECT_EQ(RowColour(1), kYellowPixel);
}

// Going up from a list of 50 into a list of 90 whose 90th record is the parent: the new top row
// (55) lies beyond the old maximum (15); the fitted bar must not pull the list back to 15.
TEST_F(DeskFormTest, FittingTheBarKeepsTheTopRowOfTheLayout) {
  Text outline;
  for (int i = 1; i <= 89; ++i) outline += "F" + Dec(i) + "\n";
  auto pos = MakeDatabase("deep.pdb", outline + DataList(50));
  Start({"deep.pdb"});
  ASSERT_EQ(form_->ScrollBar1->maximum(), 15);
  Click(kRedZone, RowY(1));
  EXPECT_EQ(CursorPos(), pos[89]);
  EXPECT_EQ(form_->View().SelectedRow, 89);
  EXPECT_EQ(form_->View().TopRow, 55);
  EXPECT_EQ(form_->ScrollBar1->maximum(), 55);
  EXPECT_EQ(form_->ScrollBar1->value(), 55);
  EXPECT_EQ(RowColour(35), kYellowPixel);
}

}  // namespace
}  // namespace lat

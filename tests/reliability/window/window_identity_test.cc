// The window, offscreen, clicked through every list of a database: into each sub-list and out
// again, along every link into the other file and back, scrolled by the bar and the wheel.
// Afterwards every database file is byte-identical; only the skeleton built into a file that
// holds nothing but its root may have been written.
#include <gtest/gtest.h>
#include <QTest>
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/open.h"
#include "latapi/record_codes.h"
#include "latapi/records.h"
#include "ls_reg/environment.h"
#include "ls_reg/platform.h"
#include "tests/reliability/identity_util.h"
#include "tests/support/test_db.h"
#include "viewer/window/deskunit.h"

namespace lat {
namespace {

constexpr int kDeepest = 16;  // no list of the test databases lies deeper

// What an exploration went through.
struct Explored {
  std::set<Text> files;
  int lists = 0;
  int links = 0;
  int scrolls = 0;
};

class WindowExplorer {
 public:
  explicit WindowExplorer(TDeskForm& form) : form_(form) {}

  // Explores the file shown from its top-level list down. Every link met is followed; the file
  // beyond is explored when it is new, and left again by going back.
  void ExploreFile() {
    seen_.files.insert(Db().FileName);
    ClimbToTop();
    ExploreList(0);
  }

  const Explored& seen() const { return seen_; }

 private:
  DatabaseFile& Db() { return form_.Database(); }
  ViewState& View() { return form_.View(); }

  void Click(int x, int y) { QTest::mouseClick(form_.PaintBox1, Qt::LeftButton, {}, QPoint(x, y)); }
  int ParentX() { return std::max(1, View().CharWidth / 2); }
  int SubListX() { return 2 * View().CharWidth + View().CharWidth / 2; }
  int TextX() { return 6 * View().CharWidth; }

  // Scrolls row i of the list into view with the scroll bar; the y of its middle.
  int ShowRow(int32_t i) {
    ViewState& v = View();
    if (i < v.TopRow || i >= v.TopRow + v.VisibleRows) {
      form_.ScrollBar1->setValue(std::min(i, form_.ScrollBar1->maximum()));
      ++seen_.scrolls;
    }
    EXPECT_TRUE(i >= v.TopRow && i < v.TopRow + v.VisibleRows) << "row " << i;
    return (i - v.TopRow + 1) * v.RowHeight + v.RowHeight / 2;
  }

  // The record painted in row i, as the file holds it.
  PointerRecord RowRecord(int32_t i) {
    const int32_t slot = i - View().TopRow;
    return testing::RecordAt(Db(), View().RowPositions[static_cast<size_t>(slot)]);
  }

  void ClimbToTop() {
    for (int steps = 0; steps < kDeepest; ++steps) {
      const int y = ShowRow(0);
      if (RowRecord(0).Left() <= 0) return;
      Click(ParentX(), y);
    }
  }

  // The wheel down to the end of the list and back up to its top.
  void Wheel() {
    for (int turn : {-kWheelNotch, kWheelNotch}) {
      int32_t top = -1;
      while (View().TopRow != top) {
        top = View().TopRow;
        form_.PaintBox1Wheel(turn);
        ++seen_.scrolls;
      }
    }
  }

  void ExploreList(int depth) {
    ++seen_.lists;
    const Text file = Db().FileName;
    const int32_t rows = View().RowCount;
    for (int32_t i = 0; i < rows; ++i) {
      int y = ShowRow(i);
      const PointerRecord record = RowRecord(i);
      Click(TextX(), y);
      if (record.ContentKind() == kLinkKind) {
        FollowAndComeBack(y);
      } else if (record.Right() > 0 && depth < kDeepest) {
        Click(SubListX(), y);
        ExploreList(depth + 1);
        Click(ParentX(), ShowRow(0));
      }
      ASSERT_EQ(Db().FileName, file);
      ASSERT_EQ(View().RowCount, rows) << "back in another list than the one left";
    }
    Wheel();
  }

  void FollowAndComeBack(int y) {
    ++seen_.links;
    Click(SubListX(), y);
    if (Db().IsOpen() && seen_.files.count(Db().FileName) == 0) ExploreFile();
    QTest::keyClick(&form_, Qt::Key_Left, Qt::AltModifier);
  }

  TDeskForm& form_;
  Explored seen_;
};

class WindowIdentityTest : public testing::FreshProcessTest {
 protected:
  // A window on the file, explored whole; the explorer's counts.
  static Explored Explore(const Text& file, std::string* after_open = nullptr) {
    Arguments() = {file};
    TDeskForm form;
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    if (after_open != nullptr) *after_open = testing::FolderContents(".").at(file);
    WindowExplorer explorer(form);
    explorer.ExploreFile();
    return explorer.seen();
  }

  testing::WorkingFolder folder_;
};

TEST_F(WindowIdentityTest, ClickingThroughTheDemoPairChangesNeitherFile) {
  const auto seeds = testing::SeedDatabases();
  folder_.Write("demo.pdb", seeds.at("demo.pdb"));
  folder_.Write("lenke.pdb", seeds.at("lenke.pdb"));
  const auto before = testing::FolderContents(folder_.path());
  const Explored seen = Explore("demo.pdb");
  EXPECT_EQ(seen.files, (std::set<Text>{"demo.pdb", "lenke.pdb"}));
  EXPECT_GE(seen.links, 2);   // there and back
  EXPECT_GE(seen.lists, 20);  // both files' system lists, customers, goods, suppliers
  EXPECT_TRUE(testing::FolderContents(folder_.path()) == before);
}

TEST_F(WindowIdentityTest, ScrollingThroughALongListChangesNothing) {
  {
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, "long.pdb"));
    std::string outline = "System\nData\n";
    for (int i = 1; i <= 120; ++i) outline += "  Row " + std::to_string(i) + "\n    Detail\n";
    testing::BuildTree(db, outline);
  }
  const auto before = testing::FolderContents(folder_.path());
  const Explored seen = Explore("long.pdb");
  EXPECT_GE(seen.lists, 122);
  EXPECT_GT(seen.scrolls, 10);
  EXPECT_TRUE(testing::FolderContents(folder_.path()) == before);
}

TEST_F(WindowIdentityTest, OnlyTheSkeletonOfAnEmptyDatabaseIsWritten) {
  folder_.Write("root.pdb", testing::SeedDatabases().at("root-only.pdb"));
  std::string after_open;
  const Explored seen = Explore("root.pdb", &after_open);
  EXPECT_GT(after_open.size(), 256u);  // the skeleton, written by the open
  EXPECT_GE(seen.lists, 10);
  const auto after = testing::FolderContents(folder_.path());
  EXPECT_EQ(after.size(), 1u);
  EXPECT_TRUE(after.at("root.pdb") == after_open);
}

}  // namespace
}  // namespace lat

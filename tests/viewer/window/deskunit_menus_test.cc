// The window's menus, their shortcuts, a dropped file and the details pane, wired to the form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "tests/viewer/window/desk_form_fixture.h"
#include "viewer/window/deskunit.h"

namespace lat {
namespace {

using testing::DataList;

class DeskFormMenusTest : public testing::DeskFormFixture {
 protected:
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(form_.get(), key, modifiers);
  }
  QAction* Action(const char* name) {
    QAction* action = form_->Action(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
};

TEST_F(DeskFormMenusTest, MenusAreNorwegianWithTheUsualShortcuts) {
  struct Case {
    const char* name;
    const char* text;
    const char* keys;
  };
  const Case cases[] = {
      {"fileOpen", "&Åpne...", "Ctrl+O"},
      {"exportCsv", "Eksporter listen som &CSV...", ""},
      {"exportJson", "Eksporter listen som &JSON...", ""},
      {"exportXlsx", "Eksporter listen som &XLSX...", ""},
      {"checkDatabase", "Sj&ekk databasen...", ""},
      {"quit", "A&vslutt", "Ctrl+Q"},
      {"copyRow", "&Kopier rad", "Ctrl+C"},
      {"copyValue", "Kopier &verdi", ""},
      {"find", "&Finn...", "Ctrl+F"},
      {"findNext", "Finn &neste", "F3"},
      {"findPrevious", "Finn &forrige", "Shift+F3"},
      {"details", "&Detaljer", ""},
      {"zoomIn", "&Større tekst", "Ctrl++"},
      {"zoomOut", "&Mindre tekst", "Ctrl+-"},
      {"zoomReset", "&Vanlig størrelse", "Ctrl+0"},
      {"keys", "&Taster", ""},
      {"about", "&Om latview", ""},
  };
  MakeDatabase("t.pdb", DataList(3));
  Start({"t.pdb"});
  QStringList menus;
  for (QAction* menu : form_->MenuBar->actions()) menus << menu->text();
  EXPECT_EQ(menus, QStringList({"&Fil", "&Rediger", "&Vis", "&Hjelp"}));
  for (const Case& c : cases) {
    QAction* action = Action(c.name);
    if (action == nullptr) continue;
    EXPECT_EQ(action->text(), QString::fromUtf8(c.text)) << c.name;
    EXPECT_EQ(action->shortcut().toString(), QString::fromUtf8(c.keys)) << c.name;
  }
  EXPECT_EQ(form_->RecentMenu->title(), QStringLiteral("&Siste filer"));
}

TEST_F(DeskFormMenusTest, ShortcutsReachTheFormWithoutTheMenuBarShown) {
  auto pos = MakeDatabase("long.pdb", DataList(50));
  Start({"long.pdb"});
  ASSERT_FALSE(form_->MenuBar->isVisible());
  Key(Qt::Key_Down);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("R2"));
  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(form_->Form().TextSize(), 12);
  EXPECT_LT(form_->View().VisibleRows, 35);
  Key(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(form_->View().VisibleRows, 35);

  Key(Qt::Key_F3);  // nothing searched yet: the input opens
  ASSERT_TRUE(form_->FindEdit->isVisible());
  QTest::keyClicks(form_->FindEdit, "r4");
  QTest::keyClick(form_->FindEdit, Qt::Key_Return);
  EXPECT_EQ(form_->Database().Datapointer.Current.Pos(), pos[4]);
  Key(Qt::Key_F3);
  EXPECT_EQ(form_->Database().Datapointer.Current.Pos(), pos[40]);  // R40
  Key(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(form_->Database().Datapointer.Current.Pos(), pos[4]);
}

// A right click selects as any click does, then offers the copies; Kopier verdi takes the
// value under that click.
TEST_F(DeskFormMenusTest, ARightClickOffersTheCopiesOfTheCellUnderIt) {
  auto pos = MakeDatabase("t.pdb", DataList(3));
  Start({"t.pdb"});
  QStringList offered;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) offered << action->text();
    menu->actions().at(1)->trigger();
    menu->close();
  });
  const QPoint at(40, 2 * 13 + 6);  // R2
  QTest::mouseClick(form_->PaintBox1, Qt::RightButton, {}, at);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, form_->PaintBox1->mapToGlobal(at));
  QCoreApplication::sendEvent(form_->PaintBox1, &event);
  EXPECT_EQ(offered, QStringList({"&Kopier rad", "Kopier &verdi"}));
  EXPECT_EQ(form_->Database().Datapointer.Current.Pos(), pos[2]);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("R2"));
}

TEST_F(DeskFormMenusTest, ADroppedFileIsOpened) {
  MakeDatabase("/x/t.pdb", DataList(3));
  auto other = MakeDatabase("/x/other.pdb", DataList(5));
  Start({"/x/t.pdb"});
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QStringLiteral("/x/other.pdb"))});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form_.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form_.get(), &drop);
  EXPECT_EQ(form_->Database().FileName, "/x/other.pdb");
  EXPECT_EQ(form_->View().RowCount, 5);
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Korvella Lattisan Viewer(/x/other.pdb)"));
}

// What the file says reaches the check's box as plain text.
TEST_F(DeskFormMenusTest, TheCheckIsShownAsPlainText) {
  MakeDatabase("t.pdb", "Data\n  <b>fet</b>\n");
  Start({"t.pdb"});
  Action("checkDatabase")->trigger();
  auto* box = form_->findChild<QDialog*>(QStringLiteral("checkResults"));
  ASSERT_NE(box, nullptr);
  auto* said = box->findChild<QLabel*>();
  ASSERT_NE(said, nullptr);
  EXPECT_TRUE(said->text().startsWith(QStringLiteral("Sjekket "))) << said->text().toStdString();
  EXPECT_EQ(said->textFormat(), Qt::PlainText);
}

TEST_F(DeskFormMenusTest, TheDetailsPaneOpensBesideTheListAndMarksTheFieldsBytes) {
  auto pos = MakeDatabase("t.pdb", DataList(3));
  Start({"t.pdb"});
  const QSize box = form_->PaintBox1->size();
  Action("details")->trigger();
  QCoreApplication::processEvents();
  ASSERT_TRUE(form_->Details->isVisible());
  EXPECT_EQ(form_->PaintBox1->size(), box);  // the window grew instead
  EXPECT_EQ(form_->Details->Title->text(), QStringLiteral("Post %1: R1").arg(pos[1]));
  QTreeWidgetItem* record = form_->Details->Fields->topLevelItem(0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->text(0), QStringLiteral("Pekerpost"));
  form_->Details->MarkField(record->child(3));  // Down
  EXPECT_FALSE(form_->Details->PointerBytes->extraSelections().isEmpty());
  QTest::keyClick(form_.get(), Qt::Key_Down);
  EXPECT_EQ(form_->Details->Title->text(), QStringLiteral("Post %1: R2").arg(pos[2]));
  Action("details")->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(form_->Details->isVisible());
  EXPECT_EQ(form_->PaintBox1->size(), box);
}

}  // namespace
}  // namespace lat

#include "viewer/window/dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "common/text.h"
#include "common/textfil.h"

namespace lat {
namespace {

TEST(WindowDialogsTest, LogFailuresBecomeModalBoxesInWindows1252) {
  UseWindowDialogs();
  QString caption, text;
  Qt::TextFormat format = Qt::AutoText;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    text = box->text();
    format = box->textFormat();
    box->accept();
  });
  ShowMessage(W("FEIL"), W("Feil under åpning av /logg/latview.log  (5)"));
  NoWindowDialogs();
  EXPECT_EQ(caption, "FEIL");
  EXPECT_EQ(text, QString::fromUtf8("Feil under åpning av /logg/latview.log  (5)"));
  EXPECT_EQ(format, Qt::PlainText);  // a file's name is never markup
}

}  // namespace
}  // namespace lat

#include "viewer/window/dialogs.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <string_view>

#include "common/text.h"
#include "common/textfil.h"
#include "ls_reg/cleanup.h"

namespace lat {
namespace {

QString ToQString(std::string_view cp1252) {
  return QString::fromUtf8(ToUtf8(cp1252));
}

}  // namespace

void UseWindowDialogs() {
  SetMessageHook([](std::string_view caption, std::string_view text) {
    QMessageBox box(QMessageBox::NoIcon, ToQString(caption), ToQString(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // a name from a file is never taken for markup
    box.exec();
  });
  SetBusyCursorHook([](bool busy) {
    if (busy) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QGuiApplication::restoreOverrideCursor();
    }
  });
}

void NoWindowDialogs() {
  SetMessageHook({});
  SetBusyCursorHook({});
}

}  // namespace lat

// latview: the viewer program. One start of the runtime environment, one window with its
// event loop, one stop. The database file is left for the process end to release.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <vector>

#include "common/text.h"
#include "common/textfil.h"
#include "ls_reg/cleanup.h"
#include "ls_reg/environment.h"
#include "viewer/window/deskunit.h"
#include "viewer/window/snapshot.h"

namespace {

QString ToQString(std::string_view cp1252) {
  return QString::fromUtf8(lat::ToUtf8(cp1252));
}

// The log's failures become modal boxes, the clean-up shows the hourglass.
void UseWindowDialogs() {
  lat::SetMessageHook([](std::string_view caption, std::string_view text) {
    QMessageBox box(QMessageBox::NoIcon, ToQString(caption), ToQString(text), QMessageBox::Ok);
    box.exec();
  });
  lat::SetBusyCursorHook([](bool busy) {
    if (busy) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QGuiApplication::restoreOverrideCursor();
    }
  });
}

int Usage(const std::string& error) {
  std::fprintf(stderr,
               "latview: %s\nusage: latview [FILE] [switches] [--snapshot PNG [--click X,Y]...]\n",
               error.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  const lat::SnapshotRequest snapshot = lat::TakeSnapshotRequest(args);
  if (!snapshot.error.empty()) return Usage(snapshot.error);
  // No display needed for a snapshot, unless a platform was asked for.
  if (snapshot.wanted && !lat::PlatformChosen(args)) qputenv("QT_QPA_PLATFORM", "offscreen");

  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  lat::EnvironmentStart(count, args.data());
  QApplication application(count, args.data());
  if (!snapshot.wanted) UseWindowDialogs();

  int status = 0;
  lat::TDeskForm DeskForm;
  if (snapshot.wanted) {
    status = lat::TakeSnapshot(DeskForm, snapshot) ? 0 : 1;
    if (status != 0) std::fprintf(stderr, "latview: cannot write %s\n", snapshot.png.c_str());
  } else {
    DeskForm.show();
    application.exec();
  }
  lat::EnvironmentStop();
  lat::SetMessageHook({});
  lat::SetBusyCursorHook({});
  return status;
}

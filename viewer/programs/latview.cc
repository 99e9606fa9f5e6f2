// latview: the viewer program. One start of the runtime environment, one window with its
// event loop, one stop. The database file is left for the process end to release.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "ls_reg/environment.h"
#include "viewer/window/deskunit.h"
#include "viewer/window/dialogs.h"
#include "viewer/window/snapshot.h"

namespace {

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
  if (!snapshot.wanted) lat::UseWindowDialogs();  // a snapshot has no one to press OK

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
  lat::NoWindowDialogs();
  return status;
}

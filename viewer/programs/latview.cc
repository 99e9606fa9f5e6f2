// latview: the viewer program. One start of the runtime environment, one window with its
// event loop, one stop. The database file is left for the process end to release.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/terminal.h"
#include "common/text.h"
#include "common/version.h"
#include "latapi/open.h"
#include "ls_reg/environment.h"
#include "ls_reg/warnings.h"
#include "viewer/form/desk_form.h"
#include "viewer/form/latview_args.h"
#include "viewer/window/deskunit.h"
#include "viewer/window/dialogs.h"
#include "viewer/window/snapshot.h"

namespace {

int Usage(const std::string& error) {
  std::cerr << "latview: " << error << "\n" << lat::kLatviewUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  lat::GuardTerminalOutput();  // messages name files
  if (lat::LatviewAsked(argc, argv, "--help")) {
    std::printf("%s%s", std::string(lat::kLatviewUsage).c_str(),
                std::string(lat::kLatviewHelp).c_str());
    return 0;
  }
  if (lat::LatviewAsked(argc, argv, "--version")) {
    std::printf("latview %s\n", lat::kVersion);
    return 0;
  }
  std::vector<char*> args(argv, argv + argc);
  const lat::SnapshotRequest snapshot = lat::TakeSnapshotRequest(args);
  if (!snapshot.error.empty()) return Usage(snapshot.error);
  // No display needed for a snapshot, unless a platform was asked for.
  if (snapshot.wanted && !lat::PlatformChosen(args)) qputenv("QT_QPA_PLATFORM", "offscreen");

  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  lat::EnvironmentStart(count, args.data());
  if (snapshot.wanted)
    lat::TellUserWarnings(std::cerr, "latview");  // the window's status line says them
  QApplication application(count, args.data());
  if (!snapshot.wanted) lat::UseWindowDialogs();  // a snapshot has no one to press OK

  int status = 0;
  lat::TDeskForm DeskForm(nullptr, !snapshot.wanted);
  if (snapshot.wanted) {
    // The picture shows why the database could not be opened; the caller learns it too.
    const bool opened = DeskForm.Database().IsOpen();
    if (!opened) {
      std::cerr << "latview: " << lat::ToUtf8(DeskForm.Form().NotOpenedText(), true) << "\n";
    }
    std::string refused;
    const bool written = lat::TakeSnapshot(DeskForm, snapshot, &refused);
    if (!written) {
      std::cerr << "latview: kan ikke skrive " << snapshot.png
                << (refused.empty() ? "" : ": " + refused) << "\n";
    }
    status = opened && written ? 0 : 1;
  } else {
    DeskForm.show();
    // Once the window is there: a window that started empty offers the open dialog.
    QTimer::singleShot(0, &DeskForm, [&DeskForm] { DeskForm.Form().OfferDatabase(); });
    application.exec();
  }
  lat::EnvironmentStop();
  lat::NoWindowDialogs();
  return status;
}

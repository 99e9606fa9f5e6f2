// latview: the viewer program. One start of the runtime environment, one window with its
// event loop, one stop. The database file is left for the process end to release.
#include <QApplication>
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
#include "viewer/form/desk_form.h"
#include "viewer/window/deskunit.h"
#include "viewer/window/dialogs.h"
#include "viewer/window/snapshot.h"

namespace {

constexpr std::string_view kUsage =
    "Bruk: latview [FIL] [--debug] [-install] [-ip ADRESSE] [--user NAVN]\n"
    "      latview FIL --snapshot PNG [--click X,Y]...\n";

constexpr std::string_view kHelp = R"(
Viser en Lattisan-database i et vindu. FIL er databasen (uten FIL: lattisan.pdb i
arbeidsmappen); et navn uten punktum får endelsen .PDB. FIL må stå først.

  --snapshot PNG  tegner vinduet uten skjerm og skriver bildet til PNG; avslutningskode 1
                  når databasen ikke kan åpnes eller bildet ikke kan skrives.
  --click X,Y     et museklikk i tegneflaten før bildet tas, i rekkefølge.
  --help          viser denne teksten.
  --version       viser versjonen.
Bryterne --debug, -install, -ip ADRESSE og --user NAVN virker som i de andre programmene;
loggen er latview.log.
)";

int Usage(const std::string& error) {
  std::cerr << "latview: " << error << "\n" << kUsage;
  return 2;
}

bool Asked(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], option) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  lat::GuardTerminalOutput();  // messages name files
  if (Asked(argc, argv, "--help")) {
    std::printf("%s%s", std::string(kUsage).c_str(), std::string(kHelp).c_str());
    return 0;
  }
  if (Asked(argc, argv, "--version")) {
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
  QApplication application(count, args.data());
  if (!snapshot.wanted) lat::UseWindowDialogs();  // a snapshot has no one to press OK

  int status = 0;
  lat::TDeskForm DeskForm;
  if (snapshot.wanted) {
    // The picture shows why the database could not be opened; the caller learns it too.
    const bool opened = DeskForm.Database().IsOpen();
    if (!opened) {
      std::cerr << "latview: " << lat::ToUtf8(lat::OpenFailureText(DeskForm.Database()), true)
                << "\n";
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
    application.exec();
  }
  lat::EnvironmentStop();
  lat::NoWindowDialogs();
  return status;
}

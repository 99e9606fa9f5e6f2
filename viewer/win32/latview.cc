// latview.exe: the viewer program on Windows. One start of the runtime environment, one
// window with its message loop, one stop; the window is the Win32 shell of the same form the
// Qt window drives.
#include "viewer/win32/system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/terminal.h"
#include "common/text.h"
#include "common/textfil.h"
#include "common/version.h"
#include "common/wide_text.h"
#include "latapi/open.h"
#include "ls_reg/environment.h"
#include "ls_reg/platform.h"
#include "viewer/cli/command_line.h"
#include "viewer/form/desk_form.h"
#include "viewer/win32/desk_window.h"

namespace {

constexpr std::string_view kUsage =
    "Bruk: latview [FIL] [--debug] [-install] [-ip ADRESSE] [--user NAVN]\n"
    "      latview FIL --snapshot PNG [--click X,Y]...\n";

constexpr std::string_view kHelp = R"(
Viser en Lattisan-database i et vindu. FIL er databasen (uten FIL: lattisan.pdb i
arbeidsmappen); et navn uten punktum får endelsen .PDB. FIL må stå først.

  --snapshot PNG  tegner vinduet uten å vise det og skriver bildet til PNG; avslutningskode 1
                  når databasen ikke kan åpnes eller bildet ikke kan skrives.
  --click X,Y     et museklikk i tegneflaten før bildet tas, i rekkefølge.
  --help          viser denne teksten.
  --version       viser versjonen.
Bryterne --debug, -install, -ip ADRESSE og --user NAVN virker som i de andre programmene;
loggen er latview.log.
)";

struct SnapshotRequest {
  bool wanted = false;
  std::string png;
  std::vector<POINT> clicks;  // paint-box pixels, in order
  std::string error;          // a misused switch; nothing is to be run then
};

// "X,Y" with two non-negative decimal numbers.
bool ParseClick(const char* text, POINT* at) {
  char* end = nullptr;
  const long x = std::strtol(text, &end, 10);
  if (end == text || *end != ',' || x < 0) return false;
  const char* second = end + 1;
  const long y = std::strtol(second, &end, 10);
  if (end == second || *end != '\0' || y < 0 || x > 1 << 20 || y > 1 << 20) return false;
  *at = POINT{x, y};
  return true;
}

// Takes "--snapshot PNG" and every "--click X,Y" out of args, so that the rest of the run sees
// the arguments of a normal start.
SnapshotRequest TakeSnapshotRequest(std::vector<char*>& args) {
  SnapshotRequest request;
  std::vector<char*> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (i > 0 && std::strcmp(args[i], "--snapshot") == 0) {
      if (!has_value) request.error = "--snapshot mangler navnet på en PNG-fil";
      if (has_value) request.png = args[++i];
      request.wanted = true;
    } else if (i > 0 && std::strcmp(args[i], "--click") == 0) {
      POINT at{};
      if (!has_value || !ParseClick(args[++i], &at)) {
        request.error = "--click mangler X,Y i tegneflatens bildepunkter";
      }
      request.clicks.push_back(at);
    } else {
      rest.push_back(args[i]);
    }
  }
  if (request.error.empty() && !request.clicks.empty() && !request.wanted) {
    request.error = "--click krever --snapshot";
  }
  args = rest;
  return request;
}

bool Asked(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], option) == 0) return true;
  }
  return false;
}

// A program of the window subsystem has no console of its own: started from one, it writes to
// that one.
void UseParentConsole() {
  if (GetStdHandle(STD_ERROR_HANDLE) != nullptr) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
}

int Usage(const std::string& error) {
  std::cerr << "latview: " << lat::ToUtf8(error, true) << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  UseParentConsole();
  lat::ProgramArguments arguments(argc, argv);
  argc = arguments.count();
  argv = arguments.values();
  lat::PrepareStandardStreams();
  lat::GuardTerminalOutput();  // messages name files
  if (Asked(argc, argv, "--help")) {
    std::cout << kUsage << kHelp;  // UTF-8 as written
    return 0;
  }
  if (Asked(argc, argv, "--version")) {
    std::cout << "latview " << lat::kVersion << "\n";
    return 0;
  }
  std::vector<char*> args(argv, argv + argc);
  const SnapshotRequest snapshot = TakeSnapshotRequest(args);
  if (!snapshot.error.empty()) return Usage(lat::W(snapshot.error));

  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  lat::EnvironmentStart(count, args.data());
  int status = 0;
  {
    lat::DeskWindow window(!snapshot.wanted);
    if (!window.handle()) {
      // Under Wine: no display to make windows on.
      std::cerr << "latview: kan ikke lage vinduet\n";
      status = 1;
    } else if (!snapshot.wanted) {
      // The log's failures are boxes over the window, as every other message.
      lat::SetMessageHook([&window](std::string_view caption, std::string_view text) {
        MessageBoxW(window.handle(), lat::WideText(text).c_str(), lat::WideText(caption).c_str(),
                    MB_OK);
      });
      window.Run(SW_SHOWNORMAL);
      lat::SetMessageHook({});
    } else {
      // The picture shows why the database could not be opened; the caller learns it too.
      const bool opened = window.Form().Database().IsOpen();
      if (!opened) {
        std::cerr << "latview: "
                  << lat::ToUtf8(lat::OpenFailureText(window.Form().Database()), true) << "\n";
      }
      const lat::Text first = window.Form().Database().FileName;
      window.ShowHidden();
      for (const POINT& at : snapshot.clicks) window.Click(at.x, at.y);
      // Neither over the database shown first or last, the settings or the log, nor through a
      // link, nor into a pipe or device.
      std::string why(lat::ProtectedOutput(snapshot.png, first));
      if (why.empty()) why = lat::ProtectedOutput(snapshot.png, window.Form().Database().FileName);
      if (why.empty()) why = lat::ToUtf8(lat::NotAnOutputFile(snapshot.png), true);
      const bool written = why.empty() && window.WriteSnapshot(snapshot.png);
      if (!written) {
        std::cerr << "latview: kan ikke skrive " << lat::ToUtf8(snapshot.png, true)
                  << (why.empty() ? "" : ": " + why) << "\n";
      }
      status = opened && written ? 0 : 1;
    }
  }
  lat::EnvironmentStop();
  return status;
}

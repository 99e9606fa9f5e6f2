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
#include "data/new_file.h"
#include "data/output_file.h"
#include "latapi/open.h"
#include "ls_reg/environment.h"
#include "ls_reg/platform.h"
#include "ls_reg/warnings.h"
#include "viewer/form/desk_form.h"
#include "viewer/form/latview_args.h"
#include "viewer/win32/desk_window.h"

namespace {

// A program of the window subsystem has no console of its own: started from one, it writes to
// that one.
void UseParentConsole() {
  if (GetStdHandle(STD_ERROR_HANDLE) != nullptr) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
}

int Usage(const std::string& error) {
  std::cerr << "latview: " << lat::ToUtf8(error, true) << "\n" << lat::kLatviewUsage;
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
  if (lat::LatviewAsked(argc, argv, "--help")) {
    std::cout << lat::kLatviewUsage << lat::kLatviewHelp;  // UTF-8 as written
    return 0;
  }
  if (lat::LatviewAsked(argc, argv, "--version")) {
    std::cout << "latview " << lat::kVersion << "\n";
    return 0;
  }
  std::vector<char*> args(argv, argv + argc);
  const lat::SnapshotRequest snapshot = lat::TakeSnapshotRequest(args);
  if (!snapshot.error.empty()) return Usage(lat::W(snapshot.error));

  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  lat::EnvironmentStart(count, args.data());
  if (snapshot.wanted)
    lat::TellUserWarnings(std::cerr, "latview");  // the window's status line says them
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
        std::cerr << "latview: " << lat::ToUtf8(window.Form().NotOpenedText(), true) << "\n";
      }
      const lat::Text first = window.Form().Database().FileName;
      window.ShowHidden();
      for (const lat::PaintBoxClick& at : snapshot.clicks) window.Click(at.x, at.y);
      // Neither over the database shown first or last, the settings or the log, nor through a
      // link, nor into a pipe or device.
      std::string why(lat::ProtectedOutput(snapshot.png, first));
      if (why.empty()) why = lat::ProtectedOutput(snapshot.png, window.Form().Database().FileName);
      if (why.empty()) why = lat::ToUtf8(lat::NotAnOutputFile(snapshot.png), true);
      // Made beside the name and put in its place only whole.
      bool written = false;
      if (why.empty()) {
        lat::NewFile file(snapshot.png, true);
        file.ProtectFilesOf(first);
        file.ProtectFilesOf(window.Form().Database().FileName);
        written = file.Create() && window.WriteSnapshot(file.fd()) && file.Publish();
        why = file.error();
      }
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

#include "viewer/cli/browse.h"

#include <string>

#include "data/tree_walk.h"
#include "latapi/database_file.h"
#include "viewer/cli/command_line.h"
#include "viewer/cli/commands.h"
#include "viewer/cli/exit_status.h"
#include "viewer/painter.h"
#include "viewer/terminal/screen.h"
#include "viewer/terminal/terminal_shell.h"

namespace lat {
namespace {

bool HasRoot(DatabaseFile& db) {
  SavedCursor saved(db);  // the start stays on "Data"
  return ExamineTarget(db, 0, db.AppendPos()) == Target::kPointerRecord;
}

}  // namespace

int BrowseCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  if (int status = HandleCommandLine(kBrowseCommand, args, &line, out, err); status >= 0) {
    return status;
  }
  Screen screen;  // given back after the shell is gone, however the run ends
  TerminalShell shell(screen);
  DatabaseFile& db = shell.Form().Database();
  if (!OpenForReading(db, line.file, err)) return kExitCannotOpen;
  // A file without a root would show a list that is not there, as info would count one.
  if (!HasRoot(db)) {
    err << "lattisan browse: filen er ingen Lattisan-database: den begynner ikke med en rotpost "
           "(se lattisan check)\n";
    return kExitDamaged;
  }
  if (line.position && !LoadPosition(db, kBrowseCommand, *line.position, err)) return kExitUsage;
  std::string why;
  if (!screen.Start(&why)) {
    err << "lattisan browse: " << why << "\n";
    return kExitUsage;
  }
  const int signal = shell.Run();
  screen.Stop();
  return signal == 0 ? kExitOk : 128 + signal;
}

}  // namespace lat

// `lattisan browse`: the viewer's window on a terminal, for a database on a server reached over
// SSH. The same form as the window's, shown by TerminalShell; it never changes the database.
#ifndef LAT_VIEWER_CLI_BROWSE_H_
#define LAT_VIEWER_CLI_BROWSE_H_

#include <ostream>
#include <vector>

#include "common/text.h"

namespace lat {

// Opens the file view-only and loads POS before the screen is taken, so that a file that is
// no database, or a POS that is no record, ends with a message and the terminal untouched;
// then runs the shell until q or Esc. Ended by SIGINT, SIGTERM or SIGHUP: 128 + the signal, the
// terminal given back first. A build without the terminal shell (Windows) only says so.
int BrowseCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_BROWSE_H_

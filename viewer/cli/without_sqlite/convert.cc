// `lattisan convert` in a build made without SQLite (the Windows programs: Debian has no SQLite
// for MinGW-w64). The command is known and says why it cannot run.
#include "viewer/cli/convert.h"

#include "viewer/cli/exit_status.h"

namespace lat {

int ConvertCommand(const std::vector<Text>&, std::ostream&, std::ostream& err) {
  err << "lattisan convert: denne utgaven av programmet er laget uten SQLite\n";
  return kExitUsage;
}

}  // namespace lat

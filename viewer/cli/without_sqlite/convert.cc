// `lattisan convert` in a build made without SQLite. The command is known and says why it
// cannot run; the help leaves it out.
#include "viewer/cli/convert.h"

#include "viewer/cli/exit_status.h"

namespace lat {

const bool kConvertBuilt = false;

int ConvertCommand(const std::vector<Text>&, std::ostream&, std::ostream& err) {
  err << "lattisan convert: denne utgaven av programmet er laget uten SQLite\n";
  return kExitUsage;
}

bool WriteRecoveredSqlite(DatabaseFile&, const Text&, const Recovery&, std::vector<std::string>,
                          const std::string&, ProgressLine&, std::string* error, size_t*) {
  *error = "denne utgaven av programmet er laget uten SQLite";
  return false;
}

}  // namespace lat

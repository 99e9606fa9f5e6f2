// `lattisan convert`: the whole database in one SQLite file, for the tools that query those.
#ifndef LAT_VIEWER_CLI_CONVERT_H_
#define LAT_VIEWER_CLI_CONVERT_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "common/text.h"
#include "viewer/cli/command_line.h"

namespace lat {

// False in a build made without SQLite: the command is known but only says so.
extern const bool kConvertBuilt;

int ConvertCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

class DatabaseFile;
class ProgressLine;
class Recovery;

// convert's file for the records of a recovery of db, written to the new file `temporary` (the
// name SQLite takes): the same tables, `records` with a column `found`. problems: the check's
// along the recovery's walk. False, with the reason in *error, when it cannot be written;
// *tables: the tables made for definitions.
bool WriteRecoveredSqlite(DatabaseFile& db, const Text& source, const Recovery& recovery,
                          std::vector<std::string> problems, const std::string& temporary,
                          ProgressLine& progress, std::string* error, size_t* tables);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_CONVERT_H_

// `lattisan info`: what a database is: its version lines, size, records, lists and definitions.
#ifndef LAT_VIEWER_CLI_INFO_H_
#define LAT_VIEWER_CLI_INFO_H_

#include <ostream>
#include <vector>

#include "common/text.h"
#include "viewer/cli/command_line.h"

namespace lat {

class DatabaseFile;

// The names in the sub-list of "Version": which program and version made the file, by whom
// and when.
std::vector<Text> VersionLines(DatabaseFile& db);

int InfoCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_INFO_H_

// `lattisan convert`: the whole database in one SQLite file, for the tools that query those.
#ifndef LAT_VIEWER_CLI_CONVERT_H_
#define LAT_VIEWER_CLI_CONVERT_H_

#include <ostream>
#include <vector>

#include "common/text.h"
#include "viewer/cli/command_line.h"

namespace lat {

// False in a build made without SQLite: the command is known but only says so.
extern const bool kConvertBuilt;

int ConvertCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_CONVERT_H_

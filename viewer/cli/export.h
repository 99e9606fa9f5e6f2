// `lattisan export`: a list of records as a table, in CSV or JSON.
#ifndef LAT_VIEWER_CLI_EXPORT_H_
#define LAT_VIEWER_CLI_EXPORT_H_

#include <ostream>
#include <vector>

#include "common/text.h"
#include "viewer/cli/command_line.h"

namespace lat {

int ExportCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_EXPORT_H_

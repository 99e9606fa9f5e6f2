// `lattisan check`: reads the whole file as the format allows and reports every problem.
#ifndef LAT_VIEWER_CLI_CHECK_H_
#define LAT_VIEWER_CLI_CHECK_H_

#include <ostream>
#include <vector>

#include "common/text.h"
#include "viewer/cli/command_line.h"

namespace lat {

int CheckCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_CHECK_H_

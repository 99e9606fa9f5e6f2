// `lattisan check`: reads the whole file as the format allows and reports every problem.
#ifndef LAT_VIEWER_CLI_CHECK_H_
#define LAT_VIEWER_CLI_CHECK_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "common/text.h"
#include "viewer/cli/command_line.h"

namespace lat {

extern const CommandSpec kCheckCommand;

// "Sjekket N poster: ingen problemer funnet." or "...: M problemer funnet.", UTF-8.
std::string CheckSummary(int64_t visited, int64_t problems);

int CheckCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_CHECK_H_

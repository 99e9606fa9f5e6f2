// `lattisan tree`: the record tree below the root or below a record, one line per record.
#ifndef LAT_VIEWER_CLI_TREE_H_
#define LAT_VIEWER_CLI_TREE_H_

#include <ostream>
#include <vector>

#include "common/text.h"
#include "viewer/cli/command_line.h"

namespace lat {

int TreeCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_TREE_H_

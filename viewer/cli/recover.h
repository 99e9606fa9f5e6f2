// `lattisan recover`: every record a damaged file still holds, also those no link reaches, into
// a SQLite file as convert writes it or into a new, sound database.
#ifndef LAT_VIEWER_CLI_RECOVER_H_
#define LAT_VIEWER_CLI_RECOVER_H_

#include <ostream>
#include <vector>

#include "common/text.h"

namespace lat {

int RecoverCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_RECOVER_H_

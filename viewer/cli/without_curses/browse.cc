// The Windows build has no terminal shell: browse says so.
#include "viewer/cli/browse.h"

#include "viewer/cli/exit_status.h"

namespace lat {

int BrowseCommand(const std::vector<Text>&, std::ostream&, std::ostream& err) {
  err << "lattisan browse: ikke med i Windows-utgaven; bruk lattisan show eller latview\n";
  return kExitUsage;
}

}  // namespace lat

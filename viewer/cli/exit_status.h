// The exit statuses of lattisan and of each of its subcommands.
#ifndef LAT_VIEWER_CLI_EXIT_STATUS_H_
#define LAT_VIEWER_CLI_EXIT_STATUS_H_

namespace lat {

enum ExitStatus : int {
  kExitOk = 0,
  kExitCannotOpen = 1,
  // A file that was opened but could not be read whole (or, for check, holds a problem); the
  // same number as the one of a file that cannot be opened.
  kExitDamaged = 1,
  kExitUsage = 2,
};

}  // namespace lat

#endif  // LAT_VIEWER_CLI_EXIT_STATUS_H_

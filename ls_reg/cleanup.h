// Emptying the temporary folders at start-up. Only the temporary folders themselves are touched,
// by their real paths, so that no setting, link or empty variable can empty another folder.
#ifndef LAT_LS_REG_CLEANUP_H_
#define LAT_LS_REG_CLEANUP_H_

#include <functional>
#include <string_view>

#include "common/text.h"

namespace lat {

// The folder the "tmp" key names, when its real path is that of the per-user "tmp" folder
// itself; with system, also $TEMP and $WINDIR/temp, and the spool folder when it is one of
// these. A folder refused is warned about (WarnUser).
void CleanTemporaryFiles(bool system);
// Deletes everything of the user's own below the folder and keeps the folder. Only the per-user
// "tmp" folder (not a link to one), $TEMP and $WINDIR/temp are emptied, by their real paths,
// and none that holds the settings, the log, the database of the first argument or the
// per-user base. Paths shorter than 7 characters and missing folders are left alone silently,
// other refusals with a warning.
void EmptyFolder(std::string_view folder);
// The recursive part of EmptyFolder; root is never removed. A link is removed as such: the
// folder or file it points to is never entered or deleted. Another user's entries stay.
void DeleteTree(std::string_view folder, std::string_view root);

// The window shows the busy cursor while a folder is emptied (true on entry, false on leaving
// each level). Empty: nothing is shown.
using BusyCursorHook = std::function<void(bool busy)>;
void SetBusyCursorHook(BusyCursorHook hook);

// The busy cursor for as long as it lives, through the hook.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Every removal of the clean-up fails with error_number (0: none fail), as a file in use or a
// read-only medium would make it.
void SetRemovalFaultForTesting(int error_number);

}  // namespace lat

#endif  // LAT_LS_REG_CLEANUP_H_

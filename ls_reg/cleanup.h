// Emptying the temporary folders at start-up. Only folders whose path carries the expected word
// are touched, so that a wrong setting or an empty variable cannot empty an arbitrary folder.
#ifndef LAT_LS_REG_CLEANUP_H_
#define LAT_LS_REG_CLEANUP_H_

#include <functional>
#include <optional>
#include <string_view>

#include "common/text.h"

namespace lat {

// The per-user "tmp" folder; with system, also $TEMP, $WINDIR/temp and the spool folder.
void CleanTemporaryFiles(bool system);
// Deletes everything of the user's own below the folder and keeps the folder; paths shorter
// than 7 characters, missing folders and folders that are no temporary folder of the user's
// (after every link is resolved) are left alone.
void EmptyFolder(std::string_view folder);
// The recursive part of EmptyFolder; root is never removed. A link is removed as such: the
// folder or file it points to is never entered or deleted. Another user's entries stay.
void DeleteTree(std::string_view folder, std::string_view root);
// The path of a folder with every link and ".." resolved; none when it leads to no folder.
std::optional<Text> RealFolder(std::string_view path);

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

// Emptying the temporary folders at start-up. Only folders whose path carries the expected word
// are touched, so that a wrong setting or an empty variable cannot empty an arbitrary folder.
#ifndef LAT_LS_REG_CLEANUP_H_
#define LAT_LS_REG_CLEANUP_H_

#include <functional>
#include <string_view>

namespace lat {

// The per-user "tmp" folder; with system, also $TEMP, $WINDIR/temp and the spool folder.
void CleanTemporaryFiles(bool system);
// Deletes everything below the folder and keeps the folder; paths shorter than 7 characters
// and missing folders are left alone.
void EmptyFolder(std::string_view folder);
// The recursive part of EmptyFolder; root is never removed. A symbolic link is removed as
// such: the folder or file it points to is never entered or deleted.
void DeleteTree(std::string_view folder, std::string_view root);

// The window shows the busy cursor while a folder is emptied (true on entry, false on leaving
// each level). Empty: nothing is shown.
using BusyCursorHook = std::function<void(bool busy)>;
void SetBusyCursorHook(BusyCursorHook hook);

// Every removal of the clean-up fails with error_number (0: none fail), as a file in use or a
// read-only medium would make it.
void SetRemovalFaultForTesting(int error_number);

}  // namespace lat

#endif  // LAT_LS_REG_CLEANUP_H_

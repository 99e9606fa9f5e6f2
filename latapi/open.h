// Opening, creating and closing a database, and following a link into another one.
#ifndef LAT_LATAPI_OPEN_H_
#define LAT_LATAPI_OPEN_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/text.h"
#include "latapi/options.h"

namespace lat {

class DatabaseFile;
class File;

// The longest file name a database can be opened by: what a link stores and the window takes.
inline constexpr size_t kMaxFileNameLength = 255;

// Prepares db and opens or creates the named database. The outcome is db's state: open (the
// cursor on the first record of "Data" when there is one) or failed (IsOpen() false, every read
// and move answering -1). A file is created only where nothing is at the name; what is there
// and not a regular file, or a name over kMaxFileNameLength or holding a NUL, fails the open
// (LastError one of the system's own codes, io_errors.h). Only a file whose root carries the
// magic is ever written, and the skeleton goes only into a file that is a bare root. Once read-only
// access has been chosen, by the setting, a view-only open or the retry after access was denied, it
// stays in force for the rest of the process.
void Open(DatabaseFile& db, std::string_view name, OpenPolicy policy = OpenPolicy::kAsSettingsSay);
// "Kan ikke åpne databasen <FileName>: <reason>" for a database an Open left closed: the text
// of LastError (io_errors.h), "feilkode <code>" for a code without one, and the text of a file
// not found when the Open set no code (creating it was not allowed).
Text OpenFailureText(const DatabaseFile& db);
// Prepares db for a file already open that no name leads to (one being made, read before it is
// written), view-only and never written: the cursor on the root.
void OpenAttached(DatabaseFile& db, std::unique_ptr<File> file, std::string_view name);
// Closes the file; LastError holds the result (103 when no file was open).
void Close(DatabaseFile& db);
// Follows the database link of the current record into the other database, opened with
// kExistingOnly (kViewOnly when the database was opened so), its name as LinkedFileName gives
// it. Result 0.
int32_t FollowLink(DatabaseFile& db);
// Copies the database file to FileName + ".backup" in pieces of 8193 bytes.
void MakeBackup(DatabaseFile& db);

// What a user is told of a database that is TooLarge: its size, and that only the first
// kMaxFileSize bytes are read.
Text TooLargeText(const Text& name, int64_t size);

// A file name stored in a database, as this system's file names are written ("\" becomes "/";
// Windows takes it as stored).
Text LocalFileName(std::string_view stored);
// The file a link stored in the database `holder` names: a relative name is looked for in the
// folder of holder first, then as written (from the working directory); as written too when the
// joined name is no name this system opens (longer than 255 bytes).
Text LinkedFileName(std::string_view holder, std::string_view stored);

}  // namespace lat

#endif  // LAT_LATAPI_OPEN_H_

// A recovery written as a new database: every record in the place the recovery gives it, with
// its name, its data and its times, linked both ways as the engine links them, under a new
// root; the lost and found under a top-level record "Gjenfunnet". The new file holds no link to
// a record it lacks: a header record or data block that does not pass the checks of check is left
// out (a definition block only its Length is wrong about is written with the right one), and a
// record keeps its DefinitionLink only where the new file loads the same definition for it as the
// old one (definitions are found by name along the tree, which is not the old one), so that the
// file is sound and no value reads otherwise. What no new file can mend without losing values
// stays as it is, and check names it again: a record whose values ran past its block, a
// definition whose parent is lost.
#ifndef LAT_DATA_RECOVERED_FILE_H_
#define LAT_DATA_RECOVERED_FILE_H_

#include <cstddef>
#include <functional>
#include <string>

namespace lat {

class DatabaseFile;
class Recovery;

// The name of the record the lost and found hangs from.
inline constexpr char kLostAndFoundName[] = "Gjenfunnet";

// Takes the bytes of the new file in order; false when they cannot be written.
using ByteSink = std::function<bool(const void* bytes, size_t n)>;

// Writes the records of recovery, found in db, to sink. False when sink fails, the records do
// not fit a file that positions reach, or go_on (asked now and then) returns false; *error then
// says why, except after go_on.
bool WriteRecoveredFile(DatabaseFile& db, const Recovery& recovery, const ByteSink& sink,
                        const std::function<bool()>& go_on, std::string* error);

// The same into the descriptor of a new file (NewFile::fd), which stays open.
bool WriteRecoveredFile(DatabaseFile& db, const Recovery& recovery, int fd,
                        const std::function<bool()>& go_on, std::string* error);

}  // namespace lat

#endif  // LAT_DATA_RECOVERED_FILE_H_

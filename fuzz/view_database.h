// What the database targets do with a database file once they have its bytes: view it the way
// the programs view one and read it with a command of `lattisan`, holding the code to leaving
// the file as it was. Shared by the target of raw bytes and the one of built structures.
#ifndef LAT_FUZZ_VIEW_DATABASE_H_
#define LAT_FUZZ_VIEW_DATABASE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace lat::fuzz {

// The control bytes in front of the file in an input.
//   0      bit 0 verbose logging; bits 1 to 5 the height of the grid; bits 6, 7 the command
//   1..6   three clicks, each a margin zone (and a key pressed after it) and a screen row
//   7      bit 0 the direction of the find; the row scrolled to at the end; with the fourth
//          command, bit 1 chooses convert over export
constexpr size_t kControlBytes = 8;

// The name the file has while it is viewed.
extern const char kViewedName[];

// Puts bytes in an installed in-memory file system as kViewedName, opens it with every write
// refused, lays it out and paints it, clicks through it, presses keys, scrolls, goes back along
// a followed link, searches, describes the selected record as the details pane does, finds
// through the tree, then runs one of tree, check, info, export and convert on it, and last
// recovers it into a new database in memory, which check must find sound. Aborts the run
// when a write reached the file system, a file was created, the bytes changed, a saved cursor
// position was not taken back or a paint was left running.
void ViewDatabase(const uint8_t* control, const std::string& bytes);

}  // namespace lat::fuzz

#endif  // LAT_FUZZ_VIEW_DATABASE_H_

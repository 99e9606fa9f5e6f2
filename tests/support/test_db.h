// Small databases for tests, made without Open: a new file holding only its root, attached to a
// DatabaseFile with the cursor on the root, and builders for named records and whole trees.
#ifndef LAT_TESTS_SUPPORT_TEST_DB_H_
#define LAT_TESTS_SUPPORT_TEST_DB_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "latapi/database_file.h"
#include "latapi/records.h"
#include "tests/support/memory_file_system.h"

namespace lat::testing {

// Creates `path` through Files() with its 256-byte root (replacing a file of that name), attaches
// it to db (FileName set, the members prepared as an open prepares them) and Inits the cursor on
// the root. False when the file cannot be created or the root not written.
bool AttachNewDatabase(DatabaseFile& db, const Text& path);
// The same for a file that exists already.
bool AttachExistingDatabase(DatabaseFile& db, const Text& path,
                            AccessMode mode = AccessMode::kReadWrite);

// A named record below (or right of) the cursor's record; the cursor ends on it. Its position.
int32_t AddBelow(DatabaseFile& db, std::string_view name);
int32_t AddRight(DatabaseFile& db, std::string_view name);

// Builds records from an outline, one name a line, two blanks of indent a level:
//   "System\n  Version\n    1.0\nData\n  Row\n"
// makes System and Data in the top-level list below the root, Version as the first record of
// System's sub-list, and so on. The positions of the records, in outline order; the cursor ends
// on the last one.
std::vector<int32_t> BuildTree(DatabaseFile& db, std::string_view outline);

// The pointer record at pos as the file holds it, read past the cursor and the I/O layer.
PointerRecord RecordAt(DatabaseFile& db, int32_t pos);
// The whole file as bytes, read the same way.
std::string FileBytes(DatabaseFile& db);

// The common case: a new database in an installed MemoryFileSystem.
struct MemoryDatabase {
  explicit MemoryDatabase(const Text& path = "mem.pdb") : path(path) {
    fs.Install();
    AttachNewDatabase(db, path);
  }
  const std::string& bytes() const { return fs.Contents(path); }
  // Overwrites stored bytes past the engine, as damage would.
  void Poke16(int32_t at, uint16_t value);
  void Poke32(int32_t at, int32_t value);

  Text path;
  MemoryFileSystem fs;  // before db, so that it outlives the file db holds
  DatabaseFile db;
};

}  // namespace lat::testing

#endif  // LAT_TESTS_SUPPORT_TEST_DB_H_

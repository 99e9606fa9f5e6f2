// Record definitions: finding and loading them (with inherited fields), reading and appending
// data blocks, and writing new definitions.
#ifndef LAT_LATAPI_DEFINITIONS_H_
#define LAT_LATAPI_DEFINITIONS_H_

#include <cstdint>
#include <string_view>

#include "latapi/records.h"

namespace lat {

class DatabaseFile;

// GetField's index is 8 bits wide: a definition with more effective entries is not loaded.
constexpr int32_t kMaxDefinitionEntries = 255;

// Column width in characters: the first non-zero of DisplayWidth, Width, StorageLength.
int32_t ColumnWidth(const FieldDefinition& entry);

// The position of a block's payload, just after its BlockHeader; -1 when there can be none.
int32_t PayloadPos(int32_t block);

// -1 when the current record has no DefinitionLink; else LoadDefinition of the linked name.
int32_t LoadDefinitionOfCurrent(DatabaseFile& db);
// -1 when no record of that name exists, or when its inheritance loops or holds more than 255
// entries (nothing is loaded then); else the status of reading the own entries. A parent that
// cannot be found ends the chain: the entries found so far are loaded. The cursor is restored.
int32_t LoadDefinition(DatabaseFile& db, std::string_view name);
// The DefinitionHeader of the record found (zero when none, or when it has no data block), the
// file positioned at its first entry; moves the cursor.
DefinitionHeader FindDefinition(DatabaseFile& db, std::string_view name);
// Copies Fields[index] into entry when loaded and in range; otherwise leaves entry alone.
void GetField(const DatabaseFile& db, uint8_t index, FieldDefinition* entry);

// -1 when DataLink is 0; else positions the file at DataLink and returns it.
int32_t SeekData(DatabaseFile& db);
// -1 when DataLink is 0; else the number of bytes delivered into dst (never more than
// capacity). A damaged block is a failed or short read.
int32_t ReadData(DatabaseFile& db, void* dst, int32_t capacity);
// Appends a data block for the current record and stores it; bytes written minus length, or -1
// with nothing written when the file has no room for it.
int32_t AppendData(DatabaseFile& db, int32_t length, const void* bytes);

// A new definition below "Definitions": its record, its name and its block, or, when the file
// has no room for them, nothing. AddField appends a field and counts it (-1, nothing counted,
// when it cannot be written or no definition was begun); EndDefinition stores the record and the
// block's header (-1 when none was begun).
void BeginDefinition(DatabaseFile& db, std::string_view name);
int32_t AddField(DatabaseFile& db, const FieldDefinition& entry);
int32_t EndDefinition(DatabaseFile& db);

}  // namespace lat

#endif  // LAT_LATAPI_DEFINITIONS_H_

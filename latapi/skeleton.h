// The standard records a new database receives: who created it and how, the categories, the
// index "Standard", the user table's definition and a "Data" list with one placeholder line.
#ifndef LAT_LATAPI_SKELETON_H_
#define LAT_LATAPI_SKELETON_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "latapi/records.h"

namespace lat {

class DatabaseFile;

inline constexpr std::string_view kProductName = "Korvella Lattisan";
inline constexpr std::string_view kProductVersion = "1.7.1";
inline constexpr std::string_view kVersionDate = "10.01.2011";
inline constexpr std::string_view kBuildLine = "Build: 30.01.2011 #364";
inline constexpr std::string_view kCreateMode = "Enbruker";
inline constexpr std::string_view kPlaceholderLine =
    "** Ingen data (denne linjen kan endres elles slettes) **";
inline constexpr std::string_view kUserTableName = "Database Bruker";
// Payload of an index entry; its first u32 repeats this length, the rest is zero.
inline constexpr int32_t kIndexPayloadSize = 1036;

// Product name, version and version date, one blank between them.
Text ProductLine();
// The ten fields of "Database Bruker". The bytes after each FieldName are zero.
const std::array<FieldDefinition, 10>& UserTable();

// Builds the records below the root of an empty database (the cursor on the root, the root
// without Down), with the current settings section "STANDARD". The reduced set leaves out the
// categories, the index and the user table. Either way "Data" lands in the top-level list and
// the position stack is left as it was found.
void BuildSkeleton(DatabaseFile& db, bool full);
// Inserts "User" to the right of the current record and steps back onto the record.
void AddUserEntry(DatabaseFile& db);
// Adds an index entry of that name below the first record of the "Index" list; the result of
// storing it. The cursor returns to where it was.
int32_t CreateIndexEntry(DatabaseFile& db, std::string_view name);

}  // namespace lat

#endif  // LAT_LATAPI_SKELETON_H_

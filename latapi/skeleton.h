// The standard records a new database receives.
#ifndef LAT_LATAPI_SKELETON_H_
#define LAT_LATAPI_SKELETON_H_

#include <cstdint>
#include <string_view>

namespace lat {

class DatabaseFile;

void BuildSkeleton(DatabaseFile& db, bool full);
void AddUserEntry(DatabaseFile& db);
int32_t CreateIndexEntry(DatabaseFile& db, std::string_view name);

}  // namespace lat

#endif  // LAT_LATAPI_SKELETON_H_

// What an open of a database may do: the engine's settings, the policy of the one open, and the
// process-wide refusal of writes.
#ifndef LAT_LATAPI_OPTIONS_H_
#define LAT_LATAPI_OPTIONS_H_

#include <cstdint>

namespace lat {

// The engine's settings, re-read from "LATTISAN-SERVER" by every Open. Each holds what the last
// Open put in force.
struct EngineOptions {
  bool CreateBackup = false;
  bool AutoCreateDatabase = false;
  int32_t AutoCreateRecords = 0;
};
EngineOptions& Options();

// What an Open may do besides what the settings say. A name found inside a database (a link)
// is outside input: opening it never creates a database and never writes a backup. A view-only
// open (the command-line viewer) also refuses every write.
enum class OpenPolicy { kAsSettingsSay, kExistingOnly, kViewOnly };

// Process-wide: while true, every WriteBytes of every DatabaseFile is refused. Once an Open has
// chosen read-only access it stays in force for the rest of the process.
bool& ReadOnlyDatabase();

}  // namespace lat

#endif  // LAT_LATAPI_OPTIONS_H_

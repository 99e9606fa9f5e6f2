// The pointer records a file still holds wherever they stand, found by their bytes alone: one
// pass through the file in order for each 256-byte image whose Length is 256, whose Magic is in
// place and whose Pos is its own position. What no link reaches any more is found this way too.
#ifndef LAT_DATA_RECORD_SCAN_H_
#define LAT_DATA_RECORD_SCAN_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "latapi/read_view.h"

namespace lat {

class DatabaseFile;

// The length byte and the text that stand at offset 104 of every pointer record stored.
inline constexpr char kStoredMagic[] =
    "\x1f"
    "LATTISAN-POINTER-RECORD-H050962";
inline constexpr int32_t kStoredMagicSize = 32;

// Reads [pos, pos + n) of the file into dst: from its map where it has one, else through the
// engine. False when the bytes are not all there.
bool ReadFileBytes(DatabaseFile& db, int64_t pos, void* dst, int64_t n);

// The positions of those records, ascending. progress, when given, is told the bytes passed
// now and then, and ends the scan early by returning false.
std::vector<int32_t> ScanPointerRecords(DatabaseFile& db,
                                        const std::function<bool(int64_t)>& progress = {});
// The same from the map alone, which any thread may read: false when there is none or a copy
// from it fails (a file cut meanwhile), and the scan must be made through the engine.
bool ScanPointerRecordsInView(const ReadView& view, std::vector<int32_t>* found);

}  // namespace lat

#endif  // LAT_DATA_RECORD_SCAN_H_

// Finding records by name: a depth-first walk of the record tree below the root.
#ifndef LAT_LATAPI_SCAN_H_
#define LAT_LATAPI_SCAN_H_

#include <cstdint>
#include <string_view>

namespace lat {

class DatabaseFile;

// The position (> 0) of the first record in scan order whose header name equals text, with
// the cursor on it; -1 when none matches, with the cursor and the position stack as they were.
// The order: a record, then its whole sub-list, then the record below it.
int32_t ScanForString(DatabaseFile& db, std::string_view text);

}  // namespace lat

#endif  // LAT_LATAPI_SCAN_H_

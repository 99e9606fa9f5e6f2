// Finding a record by a part of its name or of a value it shows, through the whole tree in the
// order of ScanForString, from a record on and round once.
#ifndef LAT_VIEWER_FORM_RECORD_FIND_H_
#define LAT_VIEWER_FORM_RECORD_FIND_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "common/text.h"

namespace lat {

class DatabaseFile;

enum class FindDirection { kNext, kPrevious };

struct FindResult {
  std::optional<int32_t> found;  // the position of the record
  bool wrapped = false;          // found only past the end (or the start) of the tree
  bool stopped = false;          // the user stopped the search
};

// Case does not matter: both sides as UpperCase makes them, so "ø" finds "Ø".
Text FoldedForFind(std::string_view text);

// The first record after `from` (or the last before it) in scan order whose header name or one
// of whose shown values holds `folded` (FoldedForFind); from the other end of the tree when
// there is none that side. `from` itself is looked at last. tick(records) is called every
// kFindTick records; false stops the search. The cursor is left anywhere.
inline constexpr int64_t kFindTick = 256;
FindResult FindInTree(DatabaseFile& db, int32_t from, std::string_view folded,
                      FindDirection direction, const std::function<bool(int64_t)>& tick);

}  // namespace lat

#endif  // LAT_VIEWER_FORM_RECORD_FIND_H_

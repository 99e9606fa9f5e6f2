// The way from the top of the record tree down to the shown list: the records whose sub-lists
// hold it, for the line of names above the header.
#ifndef LAT_VIEWER_FORM_LIST_PATH_H_
#define LAT_VIEWER_FORM_LIST_PATH_H_

#include <cstdint>
#include <vector>

#include "common/text.h"

namespace lat {

class DatabaseFile;

struct ListStep {
  Text name;       // the record's caption, as its row shows it
  int32_t record;  // the record whose sub-list is the next step (or the shown list)
};

// The records above the list whose first record is at `first`, the top one first; empty for
// the top-level list. A tree deeper than kMaxListPath, or one whose links go round, is cut
// where that is noticed. The cursor is left where it was.
constexpr int32_t kMaxListPath = 64;
std::vector<ListStep> ListPathOf(DatabaseFile& db, int32_t first);

// A count as people read it, groups of three digits parted by a blank: "1 000 000".
Text GroupedCount(int64_t count);

}  // namespace lat

#endif  // LAT_VIEWER_FORM_LIST_PATH_H_

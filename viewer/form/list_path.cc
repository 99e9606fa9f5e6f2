#include "viewer/form/list_path.h"

#include <algorithm>

#include "latapi/database_file.h"
#include "latapi/values.h"
#include "viewer/list_index.h"
#include "viewer/painter.h"

namespace lat {

std::vector<ListStep> ListPathOf(DatabaseFile& db, int32_t first) {
  std::vector<ListStep> path;
  if (!db.IsOpen()) return path;
  SavedCursor saved(db);
  Datapointer& cursor = db.Datapointer;
  if (cursor.Load(first) != 0) return path;
  for (int32_t depth = 0; depth < kMaxListPath; ++depth) {
    // A list's first record is the one whose Left names the parent; a long list's index has it.
    const ListIndex* index = ListIndexesOfProcess().Find(db, cursor.Current.Pos());
    if (index != nullptr && index->rows() > 0) cursor.Load(index->At(0));
    if (cursor.Current.Up() != 0) cursor.First();
    const int32_t parent = cursor.Current.Up() == 0 ? cursor.Current.Left() : 0;
    if (parent <= 0 || cursor.Load(parent) != 0) break;
    const bool seen = std::any_of(path.begin(), path.end(),
                                  [&](const ListStep& step) { return step.record == parent; });
    if (seen) break;
    path.push_back({cursor.Current.Pos() == 0 ? Text("[START]") : RecordCaption(db), parent});
  }
  std::reverse(path.begin(), path.end());
  return path;
}

Text GroupedCount(int64_t count) {
  if (count < 0) return Dec(count);
  const Text digits = Dec(count);
  Text grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace lat

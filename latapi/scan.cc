#include "latapi/scan.h"

#include <vector>

#include "common/textfil.h"
#include "latapi/database_file.h"

namespace lat {
namespace {

int32_t NextDown(Datapointer& dp) {
  return dp.Current.Down() > 0 ? dp.MoveDown() : -1;
}

// The depth-first walk below the root: a record, its whole sub-list, then the record below.
// The parents of the sub-lists entered are kept here rather than on the PositionStack, so that
// any depth works and the caller's saved positions are never touched. Every record compared
// counts against RecordLimit, which only a cycle can exceed. Result: the matching record's
// Pos, or -1.
int32_t Walk(DatabaseFile& db, std::string_view text) {
  Datapointer& dp = db.Datapointer;
  const int32_t limit = db.RecordLimit();
  std::vector<int32_t> parents;
  int32_t visits = 0;
  dp.Load(0);
  int32_t state = dp.MoveDown();  // the root itself is never compared
  while (state >= 0) {
    if (++visits > limit) return -1;
    if (dp.Current.Pos() > 0 && dp.ReadHeaderName() == text) return dp.Current.Pos();
    if (dp.Current.Right() > 0) {
      parents.push_back(dp.Current.Pos());
      state = dp.MoveRight();
      if (state >= 0) continue;  // search the sub-list; one that cannot be entered is skipped
    } else {
      state = NextDown(dp);
    }
    // The list has ended (or a move failed): resume below the nearest parent that has more.
    while (state < 0 && !parents.empty()) {
      dp.Load(parents.back());
      parents.pop_back();
      state = NextDown(dp);
    }
  }
  return -1;
}

}  // namespace

int32_t ScanForString(DatabaseFile& db, std::string_view text) {
  if (!db.IsOpen()) return -1;
  Datapointer& dp = db.Datapointer;
  const PointerRecord start = dp.Current;
  const uint8_t start_direction = dp.LastDirection;
  // The text may be a view into the header buffer that the walk overwrites: keep a copy.
  const Text wanted(text.substr(0, 255));
  int32_t result = Walk(db, wanted);
  if (result > 0) {
    dp.Load(result);
    return result;
  }
  dp.Current = start;
  dp.LastDirection = start_direction;
  if (Log().VerboseLogging) WriteLog("LATAPI: ScanForString Failed. Search: " + Text(text));
  return -1;
}

}  // namespace lat

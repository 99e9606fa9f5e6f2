#include "latapi/position_stack.h"

#include "latapi/database_file.h"

namespace lat {

int32_t PushPosition(DatabaseFile& db) {
  PositionStack& stack = db.PositionStack;
  if (stack.Count >= kMaxSavedPositions) return -1;
  int32_t pos = db.Datapointer.Current.Pos();
  stack.Slots[++stack.Count] = pos;
  return pos;
}

int32_t PopPosition(DatabaseFile& db) {
  PositionStack& stack = db.PositionStack;
  if (stack.Count == 0) return -1;
  db.Datapointer.Load(stack.Slots[stack.Count]);
  --stack.Count;
  return db.Datapointer.Current.Pos();
}

int32_t DropPosition(DatabaseFile& db) {
  PositionStack& stack = db.PositionStack;
  if (stack.Count == 0) return -1;
  --stack.Count;
  return db.Datapointer.Current.Pos();
}

}  // namespace lat

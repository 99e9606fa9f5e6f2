// Saved cursor positions: slots 1 to Count hold them, the most recent in slot Count.
#ifndef LAT_LATAPI_POSITION_STACK_H_
#define LAT_LATAPI_POSITION_STACK_H_

#include <array>
#include <cstdint>

namespace lat {

class DatabaseFile;

constexpr uint16_t kMaxSavedPositions = 254;

struct PositionStack {
  uint16_t Count = 0;
  std::array<int32_t, 256> Slots{};
};

// Saves the cursor's Pos; -1 when 254 are saved already.
int32_t PushPosition(DatabaseFile& db);
// Loads the most recent saved position and removes it; the cursor's Pos, or -1 when none.
int32_t PopPosition(DatabaseFile& db);
// Removes the most recent saved position without moving; the cursor's Pos, or -1 when none.
int32_t DropPosition(DatabaseFile& db);

}  // namespace lat

#endif  // LAT_LATAPI_POSITION_STACK_H_

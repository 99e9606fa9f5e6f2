// The temporary files of the process that a signal ending it removes first (Ctrl+C, a terminal
// that closes, kill, a file-size limit), so that an interrupted run leaves nothing behind. The
// handler only reads the slots: a slot's name is written before the slot is marked used, so
// that it never reads half a name.
#ifndef LAT_DATA_PENDING_FILES_H_
#define LAT_DATA_PENDING_FILES_H_

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace lat {

// Char: the character of the system's names; kLength: the longest name with its end.
template <typename Char, size_t kLength>
class PendingFiles {
 public:
  // The slot that now holds path; -1 when none is free or the name is too long.
  int Add(std::basic_string_view<Char> path) {
    if (path.size() >= kLength) return -1;
    for (int slot = 0; slot < static_cast<int>(std::size(slots_)); ++slot) {
      Slot& s = slots_[slot];
      if (s.used != 0) continue;
      std::copy(path.begin(), path.end(), s.path);
      s.path[path.size()] = Char{};
      s.used = 1;
      return slot;
    }
    return -1;
  }
  void Drop(int& slot) {
    if (slot >= 0) slots_[slot].used = 0;
    slot = -1;
  }
  // From a signal handler: remove(name) for each name held.
  template <typename Remove>
  void RemoveAll(Remove remove) {
    for (Slot& s : slots_) {
      if (s.used != 0) remove(s.path);
    }
  }

 private:
  struct Slot {
    Char path[kLength];
    volatile std::sig_atomic_t used;
  };
  Slot slots_[4] = {};
};

}  // namespace lat

#endif  // LAT_DATA_PENDING_FILES_H_

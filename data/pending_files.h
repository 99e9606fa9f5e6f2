// The temporary files of the process that a signal ending it removes first (Ctrl+C, a terminal
// that closes, kill, a file-size limit), so that an interrupted run leaves nothing behind. The
// handler only reads the slots, and may run on another thread (a signal goes to any thread; the
// console's handler has a thread of its own): a slot is claimed before its name is written and
// marked ready, with release order, only after, so that the handler never reads half a name.
#ifndef LAT_DATA_PENDING_FILES_H_
#define LAT_DATA_PENDING_FILES_H_

#include <algorithm>
#include <atomic>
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
      int free = kFree;
      if (!s.state.compare_exchange_strong(free, kClaimed, std::memory_order_acquire)) continue;
      std::copy(path.begin(), path.end(), s.path);
      s.path[path.size()] = Char{};
      s.state.store(kReady, std::memory_order_release);
      return slot;
    }
    return -1;
  }
  void Drop(int& slot) {
    if (slot >= 0) slots_[slot].state.store(kFree, std::memory_order_release);
    slot = -1;
  }
  // From a signal handler: remove(name) for each name held.
  template <typename Remove>
  void RemoveAll(Remove remove) {
    for (Slot& s : slots_) {
      if (s.state.load(std::memory_order_acquire) == kReady) remove(s.path);
    }
  }

 private:
  enum : int { kFree, kClaimed, kReady };
  struct Slot {
    Char path[kLength];
    std::atomic<int> state;
  };
  static_assert(std::atomic<int>::is_always_lock_free, "a handler may not take a lock");
  Slot slots_[4] = {};
};

}  // namespace lat

#endif  // LAT_DATA_PENDING_FILES_H_

#include "data/ordered_work.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace lat {
namespace {

std::atomic<int> chosen_threads{0};
std::atomic<int> threads_left{-1};  // < 0: as many as the system gives

}  // namespace

int FormatThreads() {
  if (const int chosen = chosen_threads.load(); chosen > 0) return chosen;
  // More threads than this only wait for the walk that feeds them.
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

void SetFormatThreads(int threads) {
  chosen_threads.store(std::max(threads, 0));
}

std::thread StartWorkThread(std::function<void()> body) {
  int left = threads_left.load();
  while (left > 0 && !threads_left.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) throw std::system_error(EAGAIN, std::generic_category(), "thread");
  return std::thread(std::move(body));
}

void LimitWorkThreads(int threads) {
  threads_left.store(threads < 0 ? -1 : threads);
}

}  // namespace lat

#include "data/ordered_work.h"

#include <algorithm>
#include <atomic>

namespace lat {
namespace {

std::atomic<int> chosen_threads{0};

}  // namespace

int FormatThreads() {
  if (const int chosen = chosen_threads.load(); chosen > 0) return chosen;
  // More threads than this only wait for the walk that feeds them.
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

void SetFormatThreads(int threads) {
  chosen_threads.store(std::max(threads, 0));
}

}  // namespace lat

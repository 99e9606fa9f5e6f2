#include "data/ordered_work.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX  // std::max, not the system's macro
#endif
#include <windows.h>
#else
#include <sched.h>
#endif

namespace lat {
namespace {

constexpr int kMostHelpers = 8;

std::atomic<int> chosen_threads{0};
std::atomic<int> threads_left{-1};  // < 0: as many as the system gives

}  // namespace

int UsableCpus() {
#ifdef _WIN32
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    int cpus = 0;
    for (; process != 0; process &= process - 1) ++cpus;
    return cpus;
  }
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  // The system would not say: what the machine has.
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

int HelperThreads(int cpus) {
  return std::clamp(cpus - 1, 0, kMostHelpers);
}

int FormatThreads() {
  if (const int chosen = chosen_threads.load(); chosen > 0) return chosen - 1;
  return HelperThreads(UsableCpus());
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

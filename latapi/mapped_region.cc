#include "latapi/mapped_region.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace lat {
namespace {

// Files at least this big are mapped with half their size again as room to grow; smaller ones
// get this much.
constexpr int64_t kMinimumMap = int64_t{1} << 20;

static_assert(std::atomic<bool>::is_always_lock_free, "the bus error handler sets the flag");

using mapped_region_internal::active_copy;
using mapped_region_internal::CopyGuard;

struct sigaction previous_action;
uintptr_t page_size = 4096;

// A SIGBUS inside a guarded copy means the file shrank under the map. The missing page is
// replaced by zeros and the copy runs on; its caller sees the fault and asks the file instead.
// This costs the copies nothing, where a jump buffer set for each would. Any other SIGBUS goes
// on to the handler that was there before, or ends the process as it would have.
void OnBusError(int signal, siginfo_t* info, void* context) {
  CopyGuard* guard = active_copy;
  const auto* at = static_cast<const uint8_t*>(info->si_addr);
  if (guard != nullptr && at >= guard->begin && at < guard->end) {
    guard->cut->store(true, std::memory_order_release);  // lock-free: safe in a handler
    void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(at) & ~(page_size - 1));
    if (::mmap(page, page_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      guard->faulted = true;
      return;
    }
  }
  if ((previous_action.sa_flags & SA_SIGINFO) != 0 && previous_action.sa_sigaction != nullptr) {
    previous_action.sa_sigaction(signal, info, context);
  } else if (previous_action.sa_handler != SIG_DFL && previous_action.sa_handler != SIG_IGN) {
    previous_action.sa_handler(signal);
  } else {
    // Blocked until this handler returns; then it acts as if no handler had been there.
    ::sigaction(SIGBUS, &previous_action, nullptr);
    ::raise(SIGBUS);
  }
}

bool InstallBusHandler() {
  static const bool installed = [] {
    page_size = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &previous_action) == 0;
  }();
  return installed;
}

int64_t RoundToPages(int64_t n) {
  const auto page = static_cast<int64_t>(page_size);
  return (n + page - 1) / page * page;
}

}  // namespace

bool MappedRegion::Fit(int fd, int64_t size) {
  Unmap();
  if (!InstallBusHandler() || size < 0) return false;
  const int64_t length = RoundToPages(std::max(size + size / 2, kMinimumMap));
  if (static_cast<uint64_t>(length) > SIZE_MAX) return false;
  void* map = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return false;
  base_ = static_cast<const uint8_t*>(map);
  length_ = length;
  return true;
}

bool MappedRegion::Populate(int64_t pos, int64_t n) const {
#ifdef MADV_POPULATE_READ
  const auto page = static_cast<int64_t>(page_size);
  const int64_t begin = std::max<int64_t>(pos, 0) / page * page;
  const int64_t end = std::min(RoundToPages(pos + n), length_);
  return base_ != nullptr && begin < end &&
         ::madvise(const_cast<uint8_t*>(base_) + begin, static_cast<size_t>(end - begin),
                   MADV_POPULATE_READ) == 0;
#else
  (void)pos;
  (void)n;
  return false;
#endif
}

void MappedRegion::Unmap() {
  if (base_ != nullptr) ::munmap(const_cast<uint8_t*>(base_), static_cast<size_t>(length_));
  base_ = nullptr;
  length_ = 0;
}

}  // namespace lat

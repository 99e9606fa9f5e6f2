// A shared read-only map of a file, from which reads are copied. The map may reach past the end
// of the file, so that a growing file is remapped only now and then; its owner copies only
// bytes below the size it last saw. Another process may still shorten the file under the map:
// a copy that meets the missing pages fails instead of ending the process with SIGBUS, and so
// does every copy from the map after it.
#ifndef LAT_LATAPI_MAPPED_REGION_H_
#define LAT_LATAPI_MAPPED_REGION_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lat {

namespace mapped_region_internal {
// The copy in progress on this thread, for the SIGBUS handler. Inline so that every read's
// copy costs two stores and no call.
struct CopyGuard {
  const uint8_t* begin;
  const uint8_t* end;
  volatile bool faulted;   // set by the handler
  std::atomic<bool>* cut;  // the map's: set by the handler before the page reads as zeros
};
inline thread_local constinit CopyGuard* active_copy = nullptr;
}  // namespace mapped_region_internal

class MappedRegion {
 public:
  MappedRegion() = default;
  ~MappedRegion() { Unmap(); }
  MappedRegion(const MappedRegion&) = delete;
  MappedRegion& operator=(const MappedRegion&) = delete;

  // True when bytes [0, end) lie inside the map.
  bool Covers(int64_t end) const { return end <= length_; }
  int64_t length() const { return length_; }
#ifdef _WIN32
  // Maps the first `size` bytes of the file of handle afresh (a map there cannot reach past the
  // end of its file). False (and no map) when the system cannot map it.
  bool Fit(void* handle, int64_t size);
#else
  // Maps the file of fd afresh so that it covers `size` bytes with room to grow. False (and no
  // map) when the system cannot map it.
  bool Fit(int fd, int64_t size);
#endif
  void Unmap();

  // Copies n bytes from pos, which the caller has checked are covered and below the size of the
  // file. False when the file turned out shorter than that: dst then holds zeros for what was
  // missing, and the map must be fitted again before the next copy.
  bool CopyOut(int64_t pos, void* dst, size_t n) const {
    using mapped_region_internal::active_copy;
    mapped_region_internal::CopyGuard guard{base_ + pos, base_ + pos + n, false, &cut_};
    active_copy = &guard;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(dst, guard.begin, n);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    active_copy = nullptr;
    // A page another thread's copy found cut reads as zeros: no copy from the map is whole
    // from then on.
    return !guard.faulted && !cut_.load(std::memory_order_acquire);
  }
  // Runs look(bytes) on the n bytes at pos in the map itself, guarded as CopyOut is, for a search
  // that need not copy what it reads; look reads nothing outside them. False when the file
  // turned out shorter: the missing pages read as zeros to look then, as they do to a copy.
  template <typename Look>
  bool LookAt(int64_t pos, size_t n, Look&& look) const {
    using mapped_region_internal::active_copy;
    mapped_region_internal::CopyGuard guard{base_ + pos, base_ + pos + n, false, &cut_};
    active_copy = &guard;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    look(guard.begin);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    active_copy = nullptr;
    return !guard.faulted && !cut_.load(std::memory_order_acquire);
  }
  // True once a copy, on any thread, met a page the file no longer holds.
  bool cut() const {
    return cut_.load(std::memory_order_acquire);
  }

  // Enters the pages of [pos, pos + n) into the process's page tables, reading them from the
  // file where the system has not, so that a later first touch does not stop for them. False
  // where the system cannot, or for pages the file no longer holds (never a fault).
  bool Populate(int64_t pos, int64_t n) const;

  // Asks the processor to fetch the cache lines of [pos, pos + n) ahead of their reads; the
  // caller keeps the range below the size of the file.
  void Prefetch(int64_t pos, int64_t n) const {
    constexpr int64_t kLine = 64;
    for (int64_t at = pos & ~(kLine - 1); at < pos + n && at < length_; at += kLine) {
      __builtin_prefetch(base_ + at);
    }
  }

  // The same for the one line of pos, which must lie inside the map. Inlined always: a call
  // that only hints is dropped as doing nothing.
  [[gnu::always_inline]] void PrefetchLine(int64_t pos) const {
    __builtin_prefetch(base_ + pos);
  }

 private:
  const uint8_t* base_ = nullptr;
  int64_t length_ = 0;
  mutable std::atomic<bool> cut_{false};
};

}  // namespace lat

#endif  // LAT_LATAPI_MAPPED_REGION_H_

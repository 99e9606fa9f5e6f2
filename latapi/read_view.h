// The bytes of an open file as its map shows them, for walks that read a great many small
// pieces: a copy from the view takes no positioning, no virtual call and no bookkeeping of the
// engine's, and any thread may copy from it. The view keeps its map for as long as it lives,
// whatever the file's owner maps or drops meanwhile; a file shortened by another process shows
// as a failed copy, never as a fault.
#ifndef LAT_LATAPI_READ_VIEW_H_
#define LAT_LATAPI_READ_VIEW_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "latapi/mapped_region.h"

namespace lat {

class ReadView {
 public:
  // No view: every copy fails (a file the system does not map).
  ReadView() = default;
  // The bytes [0, size) of the map, which must cover them.
  ReadView(std::shared_ptr<const MappedRegion> map, int64_t size)
      : map_(std::move(map)), size_(map_ != nullptr ? size : 0) {}

  bool ok() const { return map_ != nullptr; }
  int64_t size() const { return size_; }
  // The same view, no longer than `limit` bytes.
  ReadView Within(int64_t limit) const {
    ReadView view = *this;
    view.size_ = std::min(size_, std::max<int64_t>(limit, 0));
    return view;
  }

  // Has the system enter the pages of [pos, pos + n) into the page tables ahead of the copies
  // (MappedRegion::Populate), as far as they lie inside the view.
  bool Populate(int64_t pos, int64_t n) const {
    if (pos < 0 || n <= 0 || pos >= size_) return false;
    return map_->Populate(pos, std::min(n, size_ - pos));
  }

  // Asks the processor to fetch the cache line of pos (or of the nearest byte of the view) ahead
  // of a copy. Inlined always: a call that only hints is dropped as doing nothing.
  [[gnu::always_inline]] void Prefetch(int64_t pos) const {
    if (size_ > 0) map_->PrefetchLine(std::clamp<int64_t>(pos, 0, size_ - 1));
  }

  // Copies [pos, pos + n) into dst when it lies inside the view; false when it does not, or when
  // the file turned out shorter (dst then holds zeros for what was missing).
  bool Copy(int64_t pos, void* dst, int64_t n) const {
    return pos >= 0 && n >= 0 && n <= size_ - pos &&
           map_->CopyOut(pos, dst, static_cast<size_t>(n));
  }
  // Runs look(bytes) on [pos, pos + n) in the map itself, for a search that need not copy
  // (MappedRegion::LookAt); false as Copy is, what look found then not to be trusted.
  template <typename Look>
  bool LookAt(int64_t pos, int64_t n, Look&& look) const {
    return pos >= 0 && n >= 0 && n <= size_ - pos &&
           map_->LookAt(pos, static_cast<size_t>(n), std::forward<Look>(look));
  }

 private:
  std::shared_ptr<const MappedRegion> map_;
  int64_t size_ = 0;
};

}  // namespace lat

#endif  // LAT_LATAPI_READ_VIEW_H_

#include "viewer/list_index.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <numeric>

#ifndef _WIN32
#include <sys/mman.h>
#endif

#include "latapi/database_file.h"

namespace lat {
namespace {

int64_t NowNs() {
  using Clock = std::chrono::system_clock;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

template <typename T>
void* PositionAllocator<T>::AllocatePositions(size_t bytes) {
#ifndef _WIN32
  if (bytes >= 2 * kHugePage) {
    const size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    ::madvise(map, length, MADV_HUGEPAGE);  // a hint: without it the pages are small
    return map;
  }
#endif
  return ::operator new(bytes);
}

template <typename T>
void PositionAllocator<T>::FreePositions(void* p, [[maybe_unused]] size_t bytes) {
#ifndef _WIN32
  if (bytes >= 2 * kHugePage) {
    ::munmap(p, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    return;
  }
#endif
  ::operator delete(p);
}

template struct PositionAllocator<int32_t>;

bool IdentityOf(DatabaseFile& db, FileIdentity* identity) {
  return db.IsOpen() && db.RawFile() != nullptr && db.RawFile()->Identity(identity);
}

ListIndex::ListIndex(const FileIdentity& file, Positions positions, bool last_first, int order)
    : file_(file),
      last_first_(last_first),
      order_(last_first ? -order : order),
      positions_(std::move(positions)) {
  if (order_ != 0) return;  // strictly monotonic: no record twice, found by bisection
  by_position_.resize(positions_.size());
  std::iota(by_position_.begin(), by_position_.end(), 0);
  std::sort(by_position_.begin(), by_position_.end(),
            [&](int32_t a, int32_t b) { return positions_[a] < positions_[b]; });
  for (size_t i = 1; i < by_position_.size() && whole_; ++i) {
    whole_ = positions_[by_position_[i - 1]] != positions_[by_position_[i]];
  }
}

int32_t ListIndex::Find(int32_t pos) const {
  const auto begin = positions_.begin();
  const auto end = positions_.end();
  auto at = end;
  if (order_ == 1) {
    at = std::lower_bound(begin, end, pos);
  } else if (order_ == -1) {
    at = std::lower_bound(begin, end, pos, std::greater<>());
  } else {
    auto row = std::lower_bound(by_position_.begin(), by_position_.end(), pos,
                                [&](int32_t r, int32_t p) { return positions_[r] < p; });
    if (row != by_position_.end()) at = begin + *row;
  }
  return at != end && *at == pos ? static_cast<int32_t>(at - begin) : -1;
}

int32_t ListIndex::RowOf(int32_t pos) const {
  const int32_t found = Find(pos);
  if (found < 0 || !last_first_) return found;
  return rows() - 1 - found;
}

size_t ListIndex::bytes() const {
  return (positions_.capacity() + by_position_.capacity()) * sizeof(int32_t);
}

void ListIndexes::DropStale(uint64_t writes) {
  if (writes == writes_) return;
  Clear();
  writes_ = writes;
}

const ListIndex* ListIndexes::Find(DatabaseFile& db, int32_t pos) {
  DropStale(EngineWrites());
  FileIdentity now;
  if (!enabled_ || kept_.empty() || !IdentityOf(db, &now)) return nullptr;
  for (auto it = kept_.begin(); it != kept_.end();) {
    if (it->file().device == now.device && it->file().inode == now.inode && !(it->file() == now)) {
      bytes_ -= it->bytes();  // the file changed since: nothing of it holds
      it = kept_.erase(it);
      continue;
    }
    if (it->file() == now && it->RowOf(pos) >= 0) {
      kept_.splice(kept_.begin(), kept_, it);
      return &kept_.front();
    }
    ++it;
  }
  return nullptr;
}

void ListIndexes::Keep(DatabaseFile& db, const FileIdentity& before, Positions positions,
                       bool last_first, int order) {
  DropStale(EngineWrites());
  FileIdentity now;
  if (!enabled_ || static_cast<int64_t>(positions.size()) < kMinRows || !IdentityOf(db, &now) ||
      !(now == before) || NowNs() - std::max(now.modified_ns, now.changed_ns) < settle_ns_) {
    return;
  }
  // Capacity beyond the half again would be memory kept for nothing.
  if (positions.capacity() > positions.size() + positions.size() / 2) positions.shrink_to_fit();
  ListIndex index(now, std::move(positions), last_first, order);
  if (!index.whole() || index.bytes() > kMaxBytes) return;
  bytes_ += index.bytes();
  kept_.push_front(std::move(index));
  while (bytes_ > kMaxBytes) {
    bytes_ -= kept_.back().bytes();
    kept_.pop_back();
  }
}

void ListIndexes::Clear() {
  kept_.clear();
  bytes_ = 0;
}

ListIndexes& ListIndexesOfProcess() {
  static ListIndexes indexes;
  return indexes;
}

}  // namespace lat

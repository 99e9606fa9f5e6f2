// The records of long lists in order, kept from the layout that walked them, so that laying out
// a list again (back from a sub-list, Back, a find, a resize, a key that leaves the view) costs
// the rows shown, not the list. An index serves only while its file is as it was when the index
// was made: device, inode, size, and modification and change times to the nanosecond, looked at
// before every use; one made within a second of the file's last modification is not kept (a
// write in the same tick of the clock would not show), and any write of the engine's own drops
// them all. Whatever an index answers is what the walk would find in the same file.
#ifndef LAT_VIEWER_LIST_INDEX_H_
#define LAT_VIEWER_LIST_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "latapi/file_system.h"

namespace lat {

class DatabaseFile;

// Memory for the positions of a long list: mapped whole and, where the system allows it, in huge
// pages, so that filling it costs a page fault per 2 MiB rather than per 4 KiB.
template <typename T>
struct PositionAllocator {
  using value_type = T;
  PositionAllocator() = default;
  template <typename U>
  PositionAllocator(const PositionAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocatePositions(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { FreePositions(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const PositionAllocator<U>&) const {
    return true;
  }

  static void* AllocatePositions(size_t bytes);
  static void FreePositions(void* p, size_t bytes);
};

using Positions = std::vector<int32_t, PositionAllocator<int32_t>>;

// One list: its records' positions in order, 4 bytes each (from the last up when the walk went
// that way), and, when they are neither increasing nor decreasing, the rows sorted by position
// to find a record's row.
class ListIndex {
 public:
  // order: 1 when the positions increase from the list's first record to its last, -1 when
  // they decrease, 0 when neither (or not known).
  ListIndex(const FileIdentity& file, Positions positions, bool last_first, int order);

  const FileIdentity& file() const { return file_; }
  int32_t rows() const { return static_cast<int32_t>(positions_.size()); }
  // The position of the record at row (from 0), which must be in the list.
  int32_t At(int32_t row) const {
    return positions_[static_cast<size_t>(last_first_ ? rows() - 1 - row : row)];
  }
  // The row of the record at pos, -1 when it is not in the list.
  int32_t RowOf(int32_t pos) const;
  size_t bytes() const;
  // False when a record appears twice: no walk gives such a list.
  bool whole() const { return whole_; }

 private:
  // The index in positions_ of the record at pos, -1 when it is not there.
  int32_t Find(int32_t pos) const;

  FileIdentity file_;
  bool whole_ = true;
  bool last_first_ = false;
  int order_ = 0;  // 1 increasing, -1 decreasing, 0 neither (by_position_ then serves)
  Positions positions_;
  std::vector<int32_t> by_position_;  // rows, by the position of their record; empty if sorted
};

class ListIndexes {
 public:
  static constexpr size_t kMaxBytes = size_t{64} << 20;  // in all; the least recently used go
  static constexpr int32_t kMinRows = 4096;              // shorter lists are quicker to walk
  static constexpr int64_t kSettleNs = 1000000000;       // a second after the last write

  // The index of the list that holds the record at pos, in db's file as it is now; null when
  // there is none. A stale one is dropped.
  const ListIndex* Find(DatabaseFile& db, int32_t pos);
  // Keeps the positions of a list a layout walked whole, from its first record down, each link
  // found mutual (a record's Down is the next one's and that one's Up is the record), the root
  // not among them: from any of its records a walk finds the same list.
  // `before` is the file's identity from before the walk (IdentityOf): a file changed meanwhile
  // may have shown the walk a list that never was.
  // last_first: the positions go from the list's last record up.
  void Keep(DatabaseFile& db, const FileIdentity& before, Positions positions, bool last_first,
            int order);
  void Clear();
  size_t bytes() const { return bytes_; }

  // Off unless set: a program that lays out a list once (lattisan show) has no use for an
  // index, and the window turns it on. While off, Find finds nothing and Keep keeps nothing.
  void SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) Clear();
  }
  bool enabled() const { return enabled_; }
  // How long after the file's last modification an index may be kept; tests that cannot wait
  // a second shorten it.
  void SetSettleNs(int64_t ns) { settle_ns_ = ns; }

 private:
  void DropStale(uint64_t writes);

  std::list<ListIndex> kept_;  // the most recently used first
  size_t bytes_ = 0;
  uint64_t writes_ = 0;  // EngineWrites when the indexes were made
  bool enabled_ = false;
  int64_t settle_ns_ = kSettleNs;
};

// The identity of db's file now; false when its file system gives none (no index is kept).
bool IdentityOf(DatabaseFile& db, FileIdentity* identity);

// The process's indexes, for the window's layouts.
ListIndexes& ListIndexesOfProcess();

}  // namespace lat

#endif  // LAT_VIEWER_LIST_INDEX_H_

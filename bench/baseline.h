// The least work the file format allows for each measured question: plain loops over the file
// mapped into memory, copying each record they pass once. The engine's figures are divided by
// these.
#ifndef LAT_BENCH_BASELINE_H_
#define LAT_BENCH_BASELINE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace lat::bench {

// A database file mapped read-only for the length of the object.
class MappedView {
 public:
  explicit MappedView(const std::string& path);
  ~MappedView();
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;

  bool ok() const { return base_ != nullptr; }
  const uint8_t* base() const { return base_; }
  int64_t size() const { return size_; }

 private:
  const uint8_t* base_ = nullptr;
  int64_t size_ = 0;
};

struct ListWalk {
  int32_t rows = 0;
  int32_t target_row = -1;  // the index of the record at `target`, -1 when not met
  int32_t last = 0;         // the position of the list's last record
  uint64_t checksum = 0;    // keeps the copies from being optimised away
};

// Walks a vertical list from its first record through the Down links.
ListWalk WalkList(const MappedView& view, int32_t first, int32_t target);

// The records a layout with the cursor on `target` shows: the walk above, then the pointer
// record and data block of each of the `shown` rows that end at the target row.
ListWalk WalkAndShow(const MappedView& view, int32_t first, int32_t target, int32_t shown);

// Walks a vertical list from `last` up through the Up links to its first record: the direction
// the engine's layout takes with the cursor on the last record. rows counts the records.
ListWalk WalkListUp(const MappedView& view, int32_t last);

// The records the rows shown read: the pointer record and data block of `shown` records from
// `top` down. What a paint of one screen cannot do without.
ListWalk ShowRows(const MappedView& view, int32_t top, int32_t shown);

// What a command that reads the whole list pays at least: the file mapped afresh, the list
// walked down from `first`, the map dropped again.
ListWalk MapAndWalk(const std::string& path, int32_t first);

// Depth-first below the root, in the engine's scan order: each pointer record and its header
// record copied once and the name compared. The position found, or -1.
int32_t ScanNames(const MappedView& view, std::string_view name);

// Mapping the file, finding "Data", stepping into its list, counting it and reading the first
// `shown` rows: an open and the first screen of the viewer.
ListWalk OpenAndShow(const std::string& path, int32_t shown);

}  // namespace lat::bench

#endif  // LAT_BENCH_BASELINE_H_

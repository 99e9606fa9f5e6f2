// The records of a damaged file put back together: those the links from the root reach, where
// the walk finds them (they are never moved), and those only a scan of the file's bytes finds,
// hung where their own surviving links say they belong. A vertical list is a chain of mutual
// Up/Down links; a piece of one hangs under the record whose Right names its first record, or
// under the record its first record's Left names; a piece cut from the one before it by a lost
// record follows that piece where the one names in Down the lost position the other names in Up.
// What cannot be placed so goes to a list of its own, the lost and found, in file order.
#ifndef LAT_DATA_RECOVERY_H_
#define LAT_DATA_RECOVERY_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/file_check.h"
#include "latapi/read_view.h"
#include "latapi/records.h"

namespace lat {

class DatabaseFile;

struct RecoveredRecord {
  static constexpr int32_t kTopLevel = -1;      // parent index of the top-level list
  static constexpr int32_t kLostAndFound = -2;  // parent index of the lost and found

  int32_t pos = 0;
  // The parent's index in Recovery::records(), or one of the two above.
  int32_t parent = kTopLevel;
  int64_t ord = 0;       // 1 for the first record of its list
  bool by_link = false;  // reached from the root as convert reaches it
};

class Recovery {
 public:
  // Walks, scans and rebuilds db, which is open. report, when given, takes the problems the check
  // finds along the walk. go_on is asked now and then and stops the work when it returns false;
  // Run then returns false.
  bool Run(DatabaseFile& db, const FileCheck::Report& report = {},
           const std::function<bool()>& go_on = {});

  // Each record before its sub-list, the sub-list before the rest of its list, the top-level
  // list first and the lost and found last.
  const std::vector<RecoveredRecord>& records() const { return records_; }
  int64_t linked() const { return linked_; }
  int64_t scanned() const { return static_cast<int64_t>(records_.size()) - linked_; }
  // One line for each piece put in the lost and found: its first record and how many.
  const std::vector<std::string>& unplaced() const { return unplaced_; }
  // The parent's position of a record, 0 for the top level and the lost and found.
  int32_t ParentPos(const RecoveredRecord& r) const {
    return r.parent >= 0 ? records_[static_cast<size_t>(r.parent)].pos : 0;
  }

 private:
  struct Node;
  class Builder;

  std::vector<RecoveredRecord> records_;
  std::vector<std::string> unplaced_;
  int64_t linked_ = 0;
};

// The image of a recovered record as a new file may take it: a HeaderLink, AltHeaderLink,
// DataLink or PrefixLink whose record does not pass the checks of check is 0. False when no
// whole pointer record stands at pos. size and view: the file's (AppendPos, View).
bool RecoveredImage(DatabaseFile& db, int64_t size, const ReadView& view, int32_t pos,
                    PointerRecord* record);

}  // namespace lat

#endif  // LAT_DATA_RECOVERY_H_

// The record tree in the order of ScanForString: a record, its whole sub-list, then the record
// below it. Each pointer record is visited once (a bitmap of positions / 256), so that a walk of
// any damaged file ends; links that cannot be followed are handed to a callback.
#ifndef LAT_DATA_TREE_WALK_H_
#define LAT_DATA_TREE_WALK_H_

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "latapi/datapointer.h"
#include "latapi/read_view.h"
#include "latapi/records.h"

namespace lat {

class DatabaseFile;

// How a record was reached: through the Down or the Right link of `from`.
struct Arrival {
  int32_t from = 0;
  Direction via = kDown;
  int32_t level = 0;  // 0 for the first list of the walk
};

// What a link to a pointer record finds.
enum class Target { kPointerRecord, kOutsideFile, kNotPointerRecord, kReachedBefore };

// Loads pos into the cursor and tells whether a whole pointer record (Length 256, Pos its own
// position) lies there; never kReachedBefore. With a view of the file the record is copied from
// it (the file's position and BytesDone stay as they were); the engine reads what it cannot show.
Target ExamineTarget(DatabaseFile& db, int32_t pos, int64_t file_size,
                     const ReadView& view = ReadView());
// The same into *record; the cursor moves only when the view cannot answer.
Target ExamineTarget(DatabaseFile& db, int32_t pos, int64_t file_size, const ReadView& view,
                     PointerRecord* record);

// A record's parent and place in its list as the walk tells them: a record below another stands
// in the same list, one place further; the first of a sub-list has place 1 under the record it
// hangs from, and the top-level list has parent 0.
struct ListPlace {
  int32_t parent = 0;
  int64_t ord = 0;
};

// The places of the records of one walk, given their arrivals in the walk's order.
class ListPlaces {
 public:
  ListPlace Of(const Arrival& arrival);

 private:
  std::vector<ListPlace> places_;  // by level, of the record reached last there
};

// A Down or Right link the walk did not follow.
struct RefusedLink {
  int32_t from;
  Direction via;
  int32_t target;
  Target why;
};

// A set of record positions, one bit per 256 bytes of the file. Two pointer records never
// share a slot, since each is 256 bytes long.
class PositionSet {
 public:
  explicit PositionSet(int64_t file_size);
  // False when pos was in the set already (or lies outside the file).
  bool Insert(int32_t pos);
  bool Contains(int32_t pos) const;

 private:
  std::vector<uint64_t> bits_;
};

class TreeWalk {
 public:
  // The records below start: the top-level list for the root (0), otherwise start's sub-list;
  // sub-lists deeper than max_level are not entered. start must be a pointer record; the root
  // need only lie inside the file.
  TreeWalk(DatabaseFile& db, int32_t start,
           int32_t max_level = std::numeric_limits<int32_t>::max());

  // Next leaves the cursor where it may be from then on: record() holds the record, copied from
  // the view, for a caller that loads it into the cursor (LoadCursor) only where it needs it.
  void LeaveCursor() { move_cursor_ = false; }
  // The record of the walk into the cursor.
  void LoadCursor() const;

  void OnRefused(std::function<void(const RefusedLink&)> handler) { refused_ = std::move(handler); }

  // Goes to the next record, the cursor on it. False when the walk is over. Between calls the
  // caller may move the cursor as it likes.
  bool Next();

  const PointerRecord& record() const { return record_; }
  const Arrival& arrival() const { return arrival_; }
  int64_t file_size() const { return size_; }

 private:
  struct Pending {
    int32_t link;  // the link still to follow after the sub-list
    int32_t from;
    Direction via;
    int32_t level;
  };

  bool Enter(const Pending& step);

  DatabaseFile& db_;
  int64_t size_;
  ReadView view_;
  int32_t max_level_;
  PositionSet seen_;
  std::vector<Pending> pending_;
  std::function<void(const RefusedLink&)> refused_;
  PointerRecord record_;
  Arrival arrival_;
  bool on_record_ = false;
  bool move_cursor_ = true;
};

// The vertical list that holds a record, from its first record down, each record once.
class ListWalk {
 public:
  // Where a walk starts: at the list's first record, or at the one given (to go on from a
  // record met in an earlier walk of the same list).
  enum Start { kListTop, kHere };
  // pos must be a pointer record.
  ListWalk(DatabaseFile& db, int32_t pos, Start start = kListTop);

  // Goes to the next record of the list, the cursor on it; false at the end.
  bool Next();
  // False when an Up or Down link of the list could not be followed.
  bool whole() const { return whole_; }
  int32_t first() const { return first_; }

 private:
  DatabaseFile& db_;
  int64_t size_;
  ReadView view_;
  PositionSet seen_;
  int32_t first_ = 0;
  int32_t next_ = 0;  // the next record's position; 0 at the end
  bool whole_ = true;
};

}  // namespace lat

#endif  // LAT_DATA_TREE_WALK_H_

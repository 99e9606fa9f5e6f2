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
#include <limits>
#include <list>
#include <vector>

#include "latapi/file_system.h"

namespace lat {

class DatabaseFile;

// The positions of a list's records in order. Where records lie at even steps in the file (a
// list appended record by record is one such run) a run of them is kept as its first position,
// its step and its length; elsewhere the positions are kept one by one. A run is at least
// kMinRun records, so the whole takes at most 4 bytes a record, and a walk that meets records
// at even steps stores nothing while it walks.
class PositionRuns {
 public:
  static constexpr int32_t kMinRun = 16;

  // The next record's position. Inline: it is the step of the layout's walk.
  void Add(int32_t pos) {
    if (pos - last_ == step_) {
      last_ = pos;
      ++count_;
      return;
    }
    Break(pos);
  }
  // Ends the run that Add was extending; call once, after the last Add.
  void Finish();
  // The same records, last first.
  void Reverse();
  // Appends the records of other (finished) after these.
  void Append(const PositionRuns& other);

  int32_t rows() const { return pieces_.empty() ? 0 : pieces_.back().row; }
  // The position of the record at row, from 0; row must be in the list.
  int32_t At(int32_t row) const;
  // The row of the record at pos, -1 when it is not in a run (the ones kept one by one are the
  // caller's to search: singles()). The runs are looked at in turn: a list appended in a few
  // goes has a few, and there is at most one for every kMinRun records.
  int32_t RowInRuns(int32_t pos) const;
  // The row of the position singles()[i].
  int32_t RowOfSingle(size_t i) const;
  const std::vector<int32_t>& singles() const { return singles_; }
  size_t bytes() const {
    return pieces_.capacity() * sizeof(Piece) + singles_.capacity() * sizeof(int32_t);
  }
  void ShrinkToFit();

 private:
  // From row on (up to the next piece's row): a run, first + step * k, or when step is 0 the
  // positions singles_[single + k]. The last piece only closes the one before it.
  struct Piece {
    int32_t row;
    int32_t first;
    int32_t step;
    int32_t single;  // singles_.size() before this piece
  };
  static constexpr int64_t kNoStep = std::numeric_limits<int64_t>::max();

  void Break(int32_t pos);
  void PutRun();
  void PutSingles(int64_t count);
  // Whether next, the first piece of the records to append, goes on with the last piece here,
  // which ends at row end (the closing piece taken off): then it is left out.
  bool Continues(const Piece& next, int32_t end) const;
  int32_t CountOf(size_t piece) const { return pieces_[piece + 1].row - pieces_[piece].row; }

  // The run Add is extending: count_ records from first_ by step_ (kNoStep below two).
  int64_t first_ = 0;
  int64_t last_ = 0;
  int64_t step_ = kNoStep;
  int64_t count_ = 0;
  int32_t put_ = 0;  // the records in pieces_ so far
  std::vector<Piece> pieces_;
  std::vector<int32_t> singles_;
};

// One list: its records' positions in order, and, when the ones kept one by one are neither
// increasing nor decreasing, those sorted by position to find a record's row.
class ListIndex {
 public:
  ListIndex(const FileIdentity& file, PositionRuns positions);

  const FileIdentity& file() const { return file_; }
  int32_t rows() const { return positions_.rows(); }
  // The position of the record at row (from 0), which must be in the list.
  int32_t At(int32_t row) const { return positions_.At(row); }
  // The row of the record at pos, -1 when it is not in the list.
  int32_t RowOf(int32_t pos) const;
  size_t bytes() const;
  // False when a record appears twice among the singles: no walk gives such a list.
  bool whole() const { return whole_; }

 private:
  FileIdentity file_;
  bool whole_ = true;
  int order_ = 0;  // of the singles: 1 increasing, -1 decreasing, 0 neither (by_position_)
  PositionRuns positions_;
  std::vector<int32_t> by_position_;  // indexes of singles by their position; empty if sorted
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
  void Keep(DatabaseFile& db, const FileIdentity& before, PositionRuns positions);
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

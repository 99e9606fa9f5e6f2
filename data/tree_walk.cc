#include "data/tree_walk.h"

#include "latapi/database_file.h"

namespace lat {

// The whole record is copied: a walk that read only part of each would leave the processor
// a pattern of scattered lines to fetch instead of a stream through the file, which costs more.
Target ExamineTarget(DatabaseFile& db, int32_t pos, int64_t file_size, const ReadView& view,
                     PointerRecord* record) {
  if (pos < 0 || int64_t{pos} + kPointerRecordSize > file_size) return Target::kOutsideFile;
  if (int64_t{pos} + kPointerRecordSize > view.size() ||
      !view.Copy(pos, record->data(), kPointerRecordSize)) {
    if (db.Datapointer.Load(pos) != 0) return Target::kOutsideFile;
    if (record != &db.Datapointer.Current) *record = db.Datapointer.Current;
  }
  const bool whole = record->Length() == static_cast<uint32_t>(kPointerRecordSize);
  return whole && record->Pos() == pos ? Target::kPointerRecord : Target::kNotPointerRecord;
}

Target ExamineTarget(DatabaseFile& db, int32_t pos, int64_t file_size, const ReadView& view) {
  return ExamineTarget(db, pos, file_size, view, &db.Datapointer.Current);
}

PositionSet::PositionSet(int64_t file_size)
    : bits_(static_cast<size_t>(file_size / kPointerRecordSize / 64 + 1), 0) {}

bool PositionSet::Insert(int32_t pos) {
  const auto slot = static_cast<size_t>(pos / kPointerRecordSize);
  if (pos < 0 || slot / 64 >= bits_.size()) return false;  // no record there to remember
  uint64_t& word = bits_[slot / 64];
  const uint64_t bit = uint64_t{1} << (slot % 64);
  if ((word & bit) != 0) return false;
  word |= bit;
  return true;
}

ListPlace ListPlaces::Of(const Arrival& arrival) {
  const auto level = static_cast<size_t>(arrival.level);
  if (places_.size() <= level) places_.resize(level + 1);
  ListPlace& place = places_[level];
  if (arrival.via == kRight) {
    place = {arrival.from, 1};
  } else if (arrival.from == 0) {
    place = {0, 1};  // the first of the top-level list, below the root
  } else {
    ++place.ord;
  }
  return place;
}

bool PositionSet::Contains(int32_t pos) const {
  const auto slot = static_cast<size_t>(pos / kPointerRecordSize);
  return pos >= 0 && slot / 64 < bits_.size() && (bits_[slot / 64] >> (slot % 64) & 1) != 0;
}

TreeWalk::TreeWalk(DatabaseFile& db, int32_t start, int32_t max_level)
    : db_(db), size_(db.AppendPos()), view_(db.View()), max_level_(max_level), seen_(size_) {
  // The root is read as the engine reads it, whole pointer record or not.
  const Target found = ExamineTarget(db, start, size_);
  if (found == Target::kOutsideFile || (found != Target::kPointerRecord && start != 0)) return;
  seen_.Insert(start);
  const PointerRecord& first = db.Datapointer.Current;
  if (start == 0) {
    pending_.push_back({first.Down(), 0, kDown, 0});
  } else {
    pending_.push_back({first.Right(), start, kRight, 0});
  }
}

bool TreeWalk::Next() {
  if (on_record_) {
    on_record_ = false;
    const Pending below{record_.Down(), record_.Pos(), kDown, arrival_.level};
    if (record_.Right() != 0 && arrival_.level < max_level_) {
      pending_.push_back(below);  // after the sub-list
      if (Enter({record_.Right(), record_.Pos(), kRight, arrival_.level + 1})) return true;
    } else if (below.link != 0 && Enter(below)) {
      return true;  // most records: the one below, with nothing to come back to
    }
  }
  while (!pending_.empty()) {
    const Pending step = pending_.back();
    pending_.pop_back();
    if (step.link != 0 && Enter(step)) return true;
  }
  return false;
}

bool TreeWalk::Enter(const Pending& step) {
  Target found = ExamineTarget(db_, step.link, size_, view_, &record_);
  if (found == Target::kPointerRecord && !seen_.Insert(step.link)) found = Target::kReachedBefore;
  if (found != Target::kPointerRecord) {
    if (refused_) refused_({step.from, step.via, step.link, found});
    return false;
  }
  if (move_cursor_) db_.Datapointer.Current = record_;
  arrival_ = {step.from, step.via, step.level};
  on_record_ = true;
  return true;
}

void TreeWalk::LoadCursor() const {
  db_.Datapointer.Current = record_;
}

ListWalk::ListWalk(DatabaseFile& db, int32_t pos, Start start)
    : db_(db), size_(db.AppendPos()), view_(db.View()), seen_(size_), first_(pos), next_(pos) {
  if (start == kHere) return;
  PositionSet above(size_);
  above.Insert(pos);
  if (ExamineTarget(db, pos, size_, view_) != Target::kPointerRecord) {
    next_ = 0;
    whole_ = false;
    return;
  }
  for (int32_t up = db.Datapointer.Current.Up(); up != 0; up = db.Datapointer.Current.Up()) {
    if (ExamineTarget(db, up, size_, view_) != Target::kPointerRecord || !above.Insert(up)) {
      whole_ = false;  // the list starts at the last record that could be read
      break;
    }
    first_ = up;
  }
  next_ = first_;
}

bool ListWalk::Next() {
  if (next_ == 0) return false;
  const int32_t pos = next_;
  next_ = 0;
  if (ExamineTarget(db_, pos, size_, view_) != Target::kPointerRecord || !seen_.Insert(pos)) {
    whole_ = false;
    return false;
  }
  next_ = db_.Datapointer.Current.Down();
  return true;
}

}  // namespace lat

#include "viewer/list_index.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <numeric>

#include "latapi/database_file.h"

namespace lat {
namespace {

int64_t NowNs() {
  using Clock = std::chrono::system_clock;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

}  // namespace

void PositionRuns::Break(int32_t pos) {
  const int64_t step = pos - last_;
  if (count_ >= kMinRun) {
    PutRun();
    count_ = 0;
  } else if (count_ >= 2) {
    // Too short for a run: one by one, but for its last record, which may begin the next.
    PutSingles(count_ - 1);
    first_ = last_;
    count_ = 1;
  }
  if (count_ == 1 && step != 0) {
    step_ = step;
    last_ = pos;
    count_ = 2;
    return;
  }
  if (count_ == 1) PutSingles(1);
  first_ = last_ = pos;
  step_ = kNoStep;
  count_ = 1;
}

void PositionRuns::PutRun() {
  pieces_.push_back({put_, static_cast<int32_t>(first_), static_cast<int32_t>(step_),
                     static_cast<int32_t>(singles_.size())});
  put_ += static_cast<int32_t>(count_);
}

void PositionRuns::PutSingles(int64_t count) {
  if (count <= 0) return;
  if (pieces_.empty() || pieces_.back().step != 0) {
    pieces_.push_back({put_, 0, 0, static_cast<int32_t>(singles_.size())});
  }
  for (int64_t k = 0; k < count; ++k) {
    singles_.push_back(static_cast<int32_t>(first_ + (k == 0 ? 0 : step_ * k)));
  }
  put_ += static_cast<int32_t>(count);
}

void PositionRuns::Finish() {
  if (count_ >= kMinRun) {
    PutRun();
  } else {
    PutSingles(count_);
  }
  count_ = 0;
  step_ = kNoStep;
  pieces_.push_back({put_, 0, 0, static_cast<int32_t>(singles_.size())});
}

void PositionRuns::Reverse() {
  const int32_t singles = static_cast<int32_t>(singles_.size());
  std::vector<Piece> reversed;
  reversed.reserve(pieces_.size());
  int32_t row = 0;
  for (size_t i = pieces_.size() - 1; i-- > 0;) {
    const Piece& p = pieces_[i];
    const int32_t count = CountOf(i);
    if (p.step != 0) {
      const int64_t last = p.first + int64_t{p.step} * (count - 1);
      reversed.push_back({row, static_cast<int32_t>(last), -p.step, singles - p.single});
    } else {
      reversed.push_back({row, 0, 0, singles - p.single - count});
    }
    row += count;
  }
  reversed.push_back({row, 0, 0, singles});
  pieces_ = std::move(reversed);
  std::reverse(singles_.begin(), singles_.end());
}

void PositionRuns::Append(const PositionRuns& other) {
  const int32_t rows_before = rows();
  const int32_t singles_before = static_cast<int32_t>(singles_.size());
  pieces_.pop_back();
  auto from = other.pieces_.begin();
  if (!pieces_.empty() && other.rows() > 0 && Continues(*from, rows_before)) ++from;
  for (; from != other.pieces_.end(); ++from) {
    pieces_.push_back(
        {from->row + rows_before, from->first, from->step, from->single + singles_before});
  }
  singles_.insert(singles_.end(), other.singles_.begin(), other.singles_.end());
  put_ = rows();
}

bool PositionRuns::Continues(const Piece& next, int32_t end) const {
  const Piece& p = pieces_.back();
  if (p.step == 0 || next.step == 0) return p.step == next.step;
  const int64_t count = end - p.row;
  return next.step == p.step && next.first == p.first + int64_t{p.step} * count;
}

int32_t PositionRuns::At(int32_t row) const {
  const auto after = std::upper_bound(pieces_.begin(), pieces_.end() - 1, row,
                                      [](int32_t r, const Piece& p) { return r < p.row; });
  const Piece& p = *(after - 1);
  const int32_t k = row - p.row;
  if (p.step != 0) return static_cast<int32_t>(p.first + int64_t{p.step} * k);
  return singles_[static_cast<size_t>(p.single + k)];
}

int32_t PositionRuns::RowInRuns(int32_t pos) const {
  for (size_t i = 0; i + 1 < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    if (p.step == 0) continue;
    const int64_t from_first = int64_t{pos} - p.first;
    if (from_first % p.step != 0) continue;
    const int64_t k = from_first / p.step;
    if (k >= 0 && k < CountOf(i)) return p.row + static_cast<int32_t>(k);
  }
  return -1;
}

int32_t PositionRuns::RowOfSingle(size_t i) const {
  // The last piece whose singles begin at or before i holds it: a run between two pieces of
  // singles begins where the second does.
  const auto after =
      std::upper_bound(pieces_.begin(), pieces_.end(), i,
                       [](size_t n, const Piece& p) { return n < static_cast<size_t>(p.single); });
  const Piece& p = *(after - 1);
  return p.row + static_cast<int32_t>(i - static_cast<size_t>(p.single));
}

void PositionRuns::ShrinkToFit() {
  // Capacity beyond the half again would be memory kept for nothing.
  if (singles_.capacity() > singles_.size() + singles_.size() / 2) singles_.shrink_to_fit();
  if (pieces_.capacity() > pieces_.size() + pieces_.size() / 2) pieces_.shrink_to_fit();
}

bool IdentityOf(DatabaseFile& db, FileIdentity* identity) {
  return db.IsOpen() && db.RawFile() != nullptr && db.RawFile()->Identity(identity);
}

ListIndex::ListIndex(const FileIdentity& file, PositionRuns positions)
    : file_(file), positions_(std::move(positions)) {
  const std::vector<int32_t>& singles = positions_.singles();
  if (std::adjacent_find(singles.begin(), singles.end(), std::greater_equal<>()) == singles.end()) {
    order_ = 1;
  } else if (std::adjacent_find(singles.begin(), singles.end(), std::less_equal<>()) ==
             singles.end()) {
    order_ = -1;
  }
  if (order_ != 0) return;  // strictly monotonic: no record twice, found by bisection
  by_position_.resize(singles.size());
  std::iota(by_position_.begin(), by_position_.end(), 0);
  std::sort(by_position_.begin(), by_position_.end(),
            [&](int32_t a, int32_t b) { return singles[a] < singles[b]; });
  for (size_t i = 1; i < by_position_.size() && whole_; ++i) {
    whole_ = singles[by_position_[i - 1]] != singles[by_position_[i]];
  }
}

int32_t ListIndex::RowOf(int32_t pos) const {
  const int32_t in_runs = positions_.RowInRuns(pos);
  if (in_runs >= 0) return in_runs;
  const std::vector<int32_t>& singles = positions_.singles();
  auto at = singles.end();
  if (order_ == 1) {
    at = std::lower_bound(singles.begin(), singles.end(), pos);
  } else if (order_ == -1) {
    at = std::lower_bound(singles.begin(), singles.end(), pos, std::greater<>());
  } else {
    auto i = std::lower_bound(by_position_.begin(), by_position_.end(), pos,
                              [&](int32_t s, int32_t p) { return singles[s] < p; });
    if (i != by_position_.end()) at = singles.begin() + *i;
  }
  if (at == singles.end() || *at != pos) return -1;
  return positions_.RowOfSingle(static_cast<size_t>(at - singles.begin()));
}

size_t ListIndex::bytes() const {
  return positions_.bytes() + by_position_.capacity() * sizeof(int32_t);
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

void ListIndexes::Keep(DatabaseFile& db, const FileIdentity& before, PositionRuns positions) {
  DropStale(EngineWrites());
  FileIdentity now;
  if (!enabled_ || positions.rows() < kMinRows || !IdentityOf(db, &now) || !(now == before) ||
      NowNs() - std::max(now.modified_ns, now.changed_ns) < settle_ns_) {
    return;
  }
  positions.ShrinkToFit();
  ListIndex index(now, std::move(positions));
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

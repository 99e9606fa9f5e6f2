// The form's answers to "where am I": the names of the lists above, going to a row or a
// position.
#include <algorithm>
#include <cstdint>

#include "latapi/database_file.h"
#include "latapi/records.h"
#include "viewer/form/desk_form.h"
#include "viewer/list_index.h"
#include "viewer/painter.h"

namespace lat {

// Made again only when another list or file is shown: the walk up the lists above is the
// length of those lists.
void DeskForm::FitBreadcrumb() {
  const int32_t list = db_.IsOpen() ? view_.FirstRecord : -1;
  if (list == crumb_list_ && db_.FileName == crumb_file_ && history_.size() == crumb_links_) {
    return;
  }
  crumb_list_ = list;
  crumb_file_ = db_.FileName;
  crumb_links_ = history_.size();
  crumb_names_.clear();
  crumb_records_.clear();
  if (!db_.IsOpen()) return shell_.SetBreadcrumb(crumb_names_);
  const std::vector<ListStep> path = ListPathOf(db_, list);
  if (history_.size() > 0) {
    const size_t slash = db_.FileName.find_last_of("/\\");
    crumb_names_.push_back(slash == Text::npos ? db_.FileName : db_.FileName.substr(slash + 1));
    crumb_records_.push_back(path.empty() ? -1 : path.front().record);
  }
  for (size_t i = 0; i < path.size(); ++i) {
    crumb_names_.push_back(path[i].name);
    crumb_records_.push_back(i + 1 < path.size() ? path[i + 1].record : -1);
  }
  shell_.SetBreadcrumb(crumb_names_);
}

void DeskForm::GoToCrumb(size_t index) {
  if (task_running_ || !db_.IsOpen() || index >= crumb_records_.size()) return;
  message_.clear();
  if (crumb_records_[index] >= 0) ShowRecord(crumb_records_[index]);
  Shown();
}

namespace {

// The digits of a number as typed, blanks between groups allowed; false for anything else or a
// number past int32_t.
bool ParsedNumber(std::string_view text, int base, int64_t* number) {
  int64_t value = 0;
  bool any = false;
  for (const char c : text) {
    if (c == ' ') continue;
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    value = value * base + digit;
    if (value > INT32_MAX) return false;
    any = true;
  }
  *number = value;
  return any;
}

}  // namespace

bool ParseGoTo(std::string_view typed, GoToTarget* target) {
  const size_t begin = typed.find_first_not_of(' ');
  if (begin == std::string_view::npos) return false;
  typed = typed.substr(begin, typed.find_last_not_of(' ') - begin + 1);
  target->position = false;
  int base = 10;
  if (typed.front() == '@') {
    target->position = true;
    typed.remove_prefix(1);
  }
  if (typed.size() > 2 && typed[0] == '0' && (typed[1] == 'x' || typed[1] == 'X')) {
    target->position = true;
    base = 16;
    typed.remove_prefix(2);
  }
  return ParsedNumber(typed, base, &target->number);
}

void DeskForm::ForgetMarks() {
  if (marked_rows_.empty()) return;
  marked_rows_.clear();
  marked_positions_.clear();
  if (db_.IsOpen()) PaintRows(db_, view_, canvas());
}

void DeskForm::Mark(int32_t row, int32_t pos) {
  marked_rows_[row] = pos;
  marked_positions_.insert(
      std::lower_bound(marked_positions_.begin(), marked_positions_.end(), pos), pos);
}

// From the selected record to the row clicked, by the cursor's steps; at most kMaxMarked rows.
void DeskForm::MarkRange(int32_t to_row) {
  constexpr int32_t kMaxMarked = 100000;
  marked_rows_.clear();
  marked_positions_.clear();
  SavedCursor saved(db_);
  Datapointer& cursor = db_.Datapointer;
  const int32_t step = to_row >= view_.SelectedRow ? 1 : -1;
  for (int32_t row = view_.SelectedRow;; row += step) {
    Mark(row, cursor.Current.Pos());
    if (row == to_row || static_cast<int32_t>(marked_rows_.size()) >= kMaxMarked) break;
    if ((step > 0 ? cursor.MoveDown() : cursor.MoveUp()) != 0) break;
  }
}

void DeskForm::paintbox1MouseDownMarking(int32_t /*x*/, int32_t y, bool range) {
  if (!db_.IsOpen() || task_running_ || view_.RowHeight <= 0) return;
  const int32_t screen_row = y / view_.RowHeight;
  if (screen_row < 1 || screen_row > RowsShown(view_)) return;
  message_.clear();
  const int32_t row = view_.TopRow + screen_row - 1;
  const int32_t pos = view_.RowPositions[static_cast<size_t>(screen_row - 1)];
  if (range) {
    MarkRange(row);
  } else if (marked_rows_.erase(row) > 0) {
    marked_positions_.erase(
        std::lower_bound(marked_positions_.begin(), marked_positions_.end(), pos));
  } else {
    if (marked_rows_.empty()) Mark(view_.SelectedRow, db_.Datapointer.Current.Pos());
    Mark(row, pos);
  }
  SelectRowAt(db_, view_, canvas(), y);
  PaintRows(db_, view_, canvas());
  Shown();
}

// A row of the shown list from its index when there is one, else by the cursor's walk from the
// first record; a position only where a record is stored whole with its mark.
void DeskForm::GoTo(std::string_view typed) {
  if (task_running_ || !db_.IsOpen()) return;
  message_.clear();
  GoToTarget target;
  if (!ParseGoTo(typed, &target)) {
    message_ = W("Skriv et radnummer, eller en posisjon som @1296 eller 0x510");
  } else if (target.position) {
    GoToPosition(static_cast<int32_t>(target.number));
  } else if (target.number < 1 || target.number > view_.RowCount) {
    message_ = W("Listen har rad 1 til ") + GroupedCount(view_.RowCount);
  } else {
    GoToRow(static_cast<int32_t>(target.number));
  }
  Shown();
}

void DeskForm::GoToRow(int32_t row) {
  Datapointer& cursor = db_.Datapointer;
  const ListIndex* index = ListIndexesOfProcess().Find(db_, cursor.Current.Pos());
  if (index != nullptr && row <= index->rows()) return ShowRecord(index->At(row - 1));
  shell_.SetBusy(true);
  cursor.GotoRow(row);
  ShowRecord(cursor.Current.Pos());
  shell_.SetBusy(false);
}

void DeskForm::GoToPosition(int32_t pos) {
  Datapointer& cursor = db_.Datapointer;
  const PointerRecord before = cursor.Current;
  const bool record = pos >= 0 && pos <= db_.FileSize() - kPointerRecordSize &&
                      cursor.Load(pos) == 0 && cursor.Current.HasMagic() &&
                      cursor.Current.Pos() == pos;
  if (!record) {
    cursor.Current = before;
    message_ = W("Ingen post på posisjon ") + Dec(pos);
    return;
  }
  ShowRecord(pos);
}

}  // namespace lat

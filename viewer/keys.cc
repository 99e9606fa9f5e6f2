#include "viewer/keys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "latapi/database_file.h"
#include "latapi/open.h"
#include "latapi/position_stack.h"
#include "latapi/records.h"
#include "latapi/scan.h"

namespace lat {
namespace {

constexpr std::string_view kMargin = "0000";  // the second zone ends here

// The key of each of kViewKeyNames.
constexpr ViewKey kNamedKeys[] = {
    ViewKey::kUp,  ViewKey::kDown,  ViewKey::kPageUp, ViewKey::kPageDown, ViewKey::kHome,
    ViewKey::kEnd, ViewKey::kRight, ViewKey::kLeft,   ViewKey::kEnter,    ViewKey::kBackspace,
};
static_assert(std::size(kNamedKeys) == std::size(kViewKeyNames));

// A layout with rows to select: none without an open file or in a paint box too small.
bool HasRows(const DatabaseFile& db, const ViewState& view) {
  return db.IsOpen() && view.RowHeight > 0 && view.RowCount > 0 && view.VisibleRows > 0;
}

// A y inside the screen row of list row `row`, which must be shown.
int32_t RowY(const ViewState& view, int32_t row) {
  return (row - view.TopRow + 1) * view.RowHeight;
}

// Scrolls as little as brings list row `row` into view; true when the rows were painted again.
bool ScrollIntoView(DatabaseFile& db, ViewState& view, Canvas& canvas, int32_t row) {
  int32_t top = std::min(view.TopRow, row);
  if (row >= top + view.VisibleRows) top = row - view.VisibleRows + 1;
  if (top == view.TopRow) return false;
  view.TopRow = top;
  PaintRows(db, view, canvas);
  return true;
}

int32_t SelectRow(DatabaseFile& db, ViewState& view, Canvas& canvas, int32_t row) {
  row = std::clamp(row, 0, view.RowCount - 1);
  const bool scrolled = ScrollIntoView(db, view, canvas, row);
  if (row == view.SelectedRow) return scrolled ? kViewMoved : kNothingChanged;
  SelectRowAt(db, view, canvas, RowY(view, row));
  return kViewMoved;
}

int32_t EnterSelected(DatabaseFile& db, ViewState& view, Canvas& canvas) {
  const bool scrolled = ScrollIntoView(db, view, canvas, view.SelectedRow);
  const int32_t x = canvas.TextWidth(kMargin);
  if (NavigateClick(db, x, RowY(view, view.SelectedRow), canvas, view) > 0) return kListChanged;
  return scrolled ? kViewMoved : kNothingChanged;
}

// Only the first record of a sub-list links back to its parent.
int32_t ToParentList(DatabaseFile& db, ViewState& view, Canvas& canvas) {
  Datapointer& cursor = db.Datapointer;
  const int32_t from = cursor.Current.Pos();
  cursor.First();
  if (cursor.Current.Left() <= 0) {
    cursor.Load(from);
    return kNothingChanged;
  }
  cursor.MoveLeft();
  LayoutRows(db, view, canvas);
  PaintRows(db, view, canvas);
  return kListChanged;
}

// Runs action and tells whether it opened a file. Open empties the position stack, so a mark
// pushed before the action and gone after it means a file was opened: a link was followed.
template <typename Action>
bool OpensAFile(DatabaseFile& db, int32_t* result, Action&& action) {
  const uint16_t before = db.PositionStack.Count;
  PushPosition(db);
  const uint16_t marked = db.PositionStack.Count;
  *result = action();
  if (db.PositionStack.Count >= marked) {
    if (marked > before) DropPosition(db);
    return false;
  }
  return true;
}

// A position that holds a whole pointer record of the file.
bool InsideFile(DatabaseFile& db, int32_t position) {
  return position >= 0 && int64_t{position} + kPointerRecordSize <= db.AppendPos();
}

}  // namespace

std::optional<ViewKey> ViewKeyNamed(std::string_view name) {
  for (size_t i = 0; i < std::size(kViewKeyNames); ++i) {
    if (kViewKeyNames[i] == name) return kNamedKeys[i];
  }
  return std::nullopt;
}

int32_t PressKey(DatabaseFile& db, ViewState& view, Canvas& canvas, ViewKey key) {
  if (!HasRows(db, view)) return kNothingChanged;
  switch (key) {
    case ViewKey::kUp:
      return SelectRow(db, view, canvas, view.SelectedRow - 1);
    case ViewKey::kDown:
      return SelectRow(db, view, canvas, view.SelectedRow + 1);
    case ViewKey::kPageUp:
      return SelectRow(db, view, canvas, view.SelectedRow - view.VisibleRows);
    case ViewKey::kPageDown:
      return SelectRow(db, view, canvas, view.SelectedRow + view.VisibleRows);
    case ViewKey::kHome:
      return SelectRow(db, view, canvas, 0);
    case ViewKey::kEnd:
      return SelectRow(db, view, canvas, view.RowCount - 1);
    case ViewKey::kRight:
    case ViewKey::kEnter:
      return EnterSelected(db, view, canvas);
    case ViewKey::kLeft:
    case ViewKey::kBackspace:
      return ToParentList(db, view, canvas);
  }
  return kNothingChanged;
}

int32_t FindRecord(DatabaseFile& db, ViewState& view, Canvas& canvas, std::string_view name) {
  if (!db.IsOpen() || ScanForString(db, name) < 0) return kNothingChanged;
  LayoutRows(db, view, canvas);
  PaintRows(db, view, canvas);
  return kListChanged;
}

// The record clicked is the origin, not the one selected before: SelectRowAt first, as
// NavigateClick begins, which then selects the same row again.
int32_t LinkHistory::Click(DatabaseFile& db, ViewState& view, Canvas& canvas, int32_t x,
                           int32_t y) {
  if (db.IsOpen()) SelectRowAt(db, view, canvas, y);
  const LinkOrigin origin{db.FileName, db.Datapointer.Current.Pos(), db.Policy};
  int32_t result = kNothingChanged;
  if (OpensAFile(db, &result, [&] { return NavigateClick(db, x, y, canvas, view); })) {
    Remember(origin);
  }
  return result;
}

int32_t LinkHistory::Press(DatabaseFile& db, ViewState& view, Canvas& canvas, ViewKey key) {
  const LinkOrigin origin{db.FileName, db.Datapointer.Current.Pos(), db.Policy};
  int32_t result = kNothingChanged;
  if (OpensAFile(db, &result, [&] { return PressKey(db, view, canvas, key); })) {
    Remember(origin);
  }
  return result;
}

// A view-only start stays view-only; otherwise the file is only opened, as a followed link is.
int32_t LinkHistory::GoBack(DatabaseFile& db, ViewState& view, Canvas& canvas) {
  if (origins_.empty()) return kNothingChanged;
  const LinkOrigin origin = std::move(origins_.back());
  origins_.pop_back();
  if (forward_.size() >= kMaxOrigins) forward_.pop_front();
  forward_.push_back({db.FileName, db.Datapointer.Current.Pos(), db.Policy});
  return Reopen(db, view, canvas, origin);
}

// The way back again: the file and record left by the latest back, this one remembered as its
// origin once more.
int32_t LinkHistory::GoForward(DatabaseFile& db, ViewState& view, Canvas& canvas) {
  if (forward_.empty()) return kNothingChanged;
  const LinkOrigin target = std::move(forward_.back());
  forward_.pop_back();
  std::deque<LinkOrigin> forward = std::move(forward_);
  Remember({db.FileName, db.Datapointer.Current.Pos(), db.Policy});
  forward_ = std::move(forward);
  return Reopen(db, view, canvas, target);
}

int32_t LinkHistory::Reopen(DatabaseFile& db, ViewState& view, Canvas& canvas,
                            const LinkOrigin& origin) {
  if (db.IsOpen()) Close(db);
  const bool view_only = origin.policy == OpenPolicy::kViewOnly;
  Open(db, origin.file, view_only ? OpenPolicy::kViewOnly : OpenPolicy::kExistingOnly);
  if (db.IsOpen() && InsideFile(db, origin.position)) db.Datapointer.Load(origin.position);
  LayoutRows(db, view, canvas);
  PaintRows(db, view, canvas);
  return kListChanged;
}

// A new way taken: nothing is ahead any more.
void LinkHistory::Remember(LinkOrigin origin) {
  forward_.clear();
  if (origins_.size() >= kMaxOrigins) origins_.pop_front();
  origins_.push_back(std::move(origin));
}

}  // namespace lat

// The form's columns: widths dragged and fitted, kept per definition, and scrolled sideways.
#include <algorithm>
#include <cstdlib>

#include "latapi/definitions.h"
#include "viewer/form/desk_form.h"
#include "viewer/list_index.h"

namespace lat {

// Enabled when the header's columns are wider than the paint box right of the margin; its
// maximum is the first column from which the rest fit.
void DeskForm::FitColumnBar() {
  ScrollBarState bar{0, 0, 1, false};
  if (db_.IsOpen() && view_.CharWidth > 0) {
    const int32_t first = view_.Look.first_column;
    view_.Look.first_column = 0;
    const std::vector<RowCell> cells = HeaderCellsOfCurrent(db_, view_, canvas());
    view_.Look.first_column = first;
    const int32_t room = canvas().ClipRect().Right - canvas().TextWidth("0000");
    int32_t from = static_cast<int32_t>(cells.size());
    for (int32_t width = 0; from > 0; --from) {
      width += cells[from - 1].right - cells[from - 1].left;
      if (width > room) break;
    }
    bar.maximum = std::min(from, std::max(static_cast<int32_t>(cells.size()) - 1, 0));
    bar.enabled = bar.maximum > 0;
    bar.large_change = std::max(static_cast<int32_t>(cells.size()) - bar.maximum, 1);
  }
  bar.position = std::clamp(view_.Look.first_column, 0, bar.maximum);
  column_bar_ = bar;
  shell_.SetColumnBar(bar);
  if (bar.position == view_.Look.first_column) return;
  view_.Look.first_column = bar.position;
  if (db_.IsOpen()) PaintRows(db_, view_, canvas());
}

void DeskForm::ColumnBarChange(int32_t first_column) {
  if (task_running_ || !db_.IsOpen()) return;
  view_.Look.first_column = std::clamp(first_column, 0, column_bar_.maximum);
  PaintBox1Paint();
}

int32_t DeskForm::ColumnEdgeAt(int32_t x, int32_t y, RowCell* cell) {
  constexpr int32_t kReach = 3;  // pixels either side of the edge
  if (!db_.IsOpen() || task_running_ || view_.RowHeight <= 0 || y < 0 || y >= view_.RowHeight) {
    return -1;
  }
  for (RowCell& c : HeaderCellsOfCurrent(db_, view_, canvas())) {
    if (c.right > c.left && std::abs(x - c.right) <= kReach) {
      *cell = std::move(c);
      drag_definition_ = db_.DefinitionBuffer.DefinitionName;  // loaded for the header's cells
      return cell->entry;
    }
  }
  return -1;
}

bool DeskForm::OnColumnEdge(int32_t x, int32_t y) {
  RowCell cell;
  return ColumnEdgeAt(x, y, &cell) >= 0;
}

void DeskForm::SetColumnWidth(int32_t entry, int32_t width) {
  widths_.Set(drag_definition_, entry, std::clamp(width, 1, kMaxColumnWidth));
  PaintBox1Paint();
}

void DeskForm::PaintBox1MouseDrag(int32_t x, int32_t) {
  if (drag_entry_ < 0 || task_running_ || !db_.IsOpen() || view_.CharWidth <= 0) return;
  const int32_t width = (x - drag_left_ + view_.CharWidth / 2) / view_.CharWidth;
  if (width == widths_.WidthOf(drag_definition_, drag_entry_)) return;
  drag_moved_ = true;
  SetColumnWidth(drag_entry_, width);
}

void DeskForm::PaintBox1MouseUp() {
  if (drag_entry_ >= 0 && drag_moved_) widths_.Save(drag_definition_);
  drag_entry_ = -1;
  drag_moved_ = false;
}

void DeskForm::PaintBox1DoubleClick(int32_t x, int32_t y) {
  RowCell cell;
  drag_entry_ = -1;
  if (ColumnEdgeAt(x, y, &cell) < 0) return;
  SetColumnWidth(cell.entry, FittingWidth(cell));
  widths_.Save(drag_definition_);
}

// Values as the rows show them, without their padding; the name in the header's bold with its
// gap.
int32_t DeskForm::FittingWidth(const RowCell& header) {
  Canvas& c = canvas();
  c.SetBold(true);
  int32_t widest = c.TextWidth(header.name) + view_.CharWidth;
  c.SetBold(false);
  const int32_t definition = db_.Datapointer.Current.DefinitionLink();
  {
    SavedCursor saved(db_);
    for (int32_t slot = 0; slot < RowsShown(view_); ++slot) {
      db_.Datapointer.Load(view_.RowPositions[static_cast<size_t>(slot)]);
      if (db_.Datapointer.Current.DefinitionLink() != definition) continue;
      for (const RowCell& cell : RowCellsOfCurrent(db_, view_, c)) {
        if (cell.entry != header.entry) continue;
        widest = std::max(widest, c.TextWidth(WithoutPadding(cell.value)) + view_.CharWidth / 2);
      }
    }
  }
  return (widest + view_.CharWidth - 1) / view_.CharWidth;
}

}  // namespace lat

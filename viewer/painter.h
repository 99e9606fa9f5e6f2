// Layout and painting of the list that holds the cursor's current record.
#ifndef LAT_VIEWER_PAINTER_H_
#define LAT_VIEWER_PAINTER_H_

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "latapi/records.h"
#include "viewer/canvas.h"

namespace lat {

class DatabaseFile;
class FieldDefinition;

constexpr int32_t kRowPositionSlots = 81;

// Widths the user gave columns, in characters, over the ones the definitions store.
class ColumnWidths {
 public:
  virtual ~ColumnWidths() = default;
  // The width of entry `index` of the definition named so; 0 for the stored one.
  virtual int32_t WidthOf(std::string_view definition, int32_t index) const = 0;
};

// How the window's columns look beside the stored ones; a layout keeps it. Without it (lattisan
// show), each text is cut to the stored width in characters and every column is painted.
struct ColumnLook {
  const ColumnWidths* widths = nullptr;
  // Texts fitted to their columns in pixels, a cut one ending in an ellipsis; a header's name
  // keeps a gap before the next one.
  bool fit_texts = false;
  // The shown columns scrolled off to the left, from the first.
  int32_t first_column = 0;
  // Records marked besides the selected one (sorted positions), painted in a paler yellow.
  const std::vector<int32_t>* marked = nullptr;
};

struct ViewState {
  int32_t PenX = 0;
  int32_t PenY = 0;
  int32_t TopRow = 0;  // the scroll position
  int32_t RowCount = 0;
  int32_t SelectedRow = 0;
  int32_t VisibleRows = 0;
  int32_t RowHeight = 0;
  int32_t CharWidth = 0;
  int32_t ShownDefinition = 0;
  // The record the last layout or paint found at TopRow, so that a paint need not walk there
  // again and a scroll steps from it by the difference; LaidOutTopRow is that TopRow, -1 when
  // unknown. The layout also notes the list's first and last records, to step from when nearer.
  int32_t LaidOutTopRow = -1;
  int32_t TopRecord = 0;
  int32_t FirstRecord = 0;
  int32_t LastRecord = 0;
  // Whether the last layout found every link of the list mutual (each record lying at its Pos,
  // its Down the next one's position and that one's Up its own) from the first record to the
  // last: only then does a step up the list meet the rows a count down from the first finds.
  bool LinksMutual = false;
  // Slot k: the record painted in screen row k + 1. Grows past 81 for tall paint areas.
  std::vector<int32_t> RowPositions = std::vector<int32_t>(kRowPositionSlots, 0);
  // The rows the last paint reached: it ends at a row it cannot read, and the slots below hold
  // no record of this paint.
  int32_t PaintedRows = 0;
  ColumnLook Look;
};

// The text without the blanks that pad it either side.
std::string_view WithoutPadding(std::string_view text);

// The width in characters of a shown entry (index in its definition) of the loaded definition.
int32_t ShownColumnWidth(const DatabaseFile& db, const ViewState& view,
                         const FieldDefinition& entry, int32_t index);

// The screen rows under the header that show a record of the last paint.
int32_t RowsShown(const ViewState& view);

// Saves the cursor for the length of a scope. A push refused by a full stack is not popped,
// so that the positions saved by others stay as they were. PushPosition's -1 cannot tell a
// refusal from a damaged record's Pos of -1, the count can. The pop reloads the record by its
// Pos; one whose Pos names no record of that Pos (a damaged file's) is given back as it was.
class SavedCursor {
 public:
  explicit SavedCursor(DatabaseFile& db);
  ~SavedCursor();
  SavedCursor(const SavedCursor&) = delete;
  SavedCursor& operator=(const SavedCursor&) = delete;

 private:
  DatabaseFile& db_;
  PointerRecord held_;
  bool pushed_;
};

// True while all rows are being painted; a paint request meanwhile is dropped.
bool& PaintingNow();

// Every operation here leaves a DatabaseFile that is not open alone: no rows, nothing painted.
void LayoutRows(DatabaseFile& db, ViewState& view, Canvas& canvas);
void PaintRows(DatabaseFile& db, ViewState& view, Canvas& canvas);
// PaintRows, calling `painted` with the screen line just drawn (0 for the header, then one per
// row), so that a caller can take each line off a canvas of two lines; it sets PenY to where the
// next row is to be drawn.
void PaintRows(DatabaseFile& db, ViewState& view, Canvas& canvas,
               const std::function<void(int32_t line)>& painted);
// PaintRow's result when the file cannot be positioned at the row's values; a paint of all
// rows ends at such a row.
constexpr int32_t kRowUnreadable = -2;

// Paints the current record as the row whose top is PenY and advances PenY. 1 when painted;
// -1 when its definition cannot be loaded (the row is left as an empty band);
// kRowUnreadable.
int32_t PaintRow(DatabaseFile& db, ViewState& view, Canvas& canvas);
// 1 painted, 0 when the current record has no data, -1 when its definition cannot be loaded.
int32_t PaintHeaderRow(DatabaseFile& db, ViewState& view, Canvas& canvas);
void SelectRowAt(DatabaseFile& db, ViewState& view, Canvas& canvas, int32_t y);

// Selects the row under a click and acts on the margin zones; 1 when the shown list changed
// (laid out and painted again), -1 otherwise.
int32_t NavigateClick(DatabaseFile& db, int32_t x, int32_t y, Canvas& canvas, ViewState& view);

}  // namespace lat

#endif  // LAT_VIEWER_PAINTER_H_

#include "viewer/painter.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "common/text.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/number_text.h"
#include "latapi/position_stack.h"
#include "latapi/read_view.h"
#include "latapi/record_codes.h"
#include "latapi/records.h"
#include "latapi/value_walk.h"
#include "latapi/values.h"
#include "viewer/list_index.h"

namespace lat {
namespace {

constexpr std::string_view kRootCaption = "[START]";
constexpr std::string_view kDiscZone = "00";
constexpr std::string_view kMargin = "0000";

// A letter with a descender and a capital with a ring: the full height of a line.
std::string_view RowHeightProbe() {
  static const Text probe = W("jÅ");
  return probe;
}

constexpr Color kPaleYellow{255, 255, 190};

bool Marked(const ViewState& view, int32_t pos) {
  const std::vector<int32_t>* marked = view.Look.marked;
  return marked != nullptr && std::binary_search(marked->begin(), marked->end(), pos);
}

void FitSlots(ViewState& view) {
  const size_t slots = static_cast<size_t>(std::max(view.VisibleRows, kRowPositionSlots));
  if (view.RowPositions.size() < slots) view.RowPositions.resize(slots, 0);
}

// The columns' look is the window's, not the layout's: it stays.
void ResetView(ViewState& view) {
  std::vector<int32_t> slots = std::move(view.RowPositions);
  const ColumnLook look = view.Look;
  view = ViewState{};
  slots.assign(slots.size(), 0);
  view.RowPositions = std::move(slots);
  view.Look = look;
}

// The definition of the current record, loaded only when it is not the one shown last.
void LoadShownDefinition(DatabaseFile& db, ViewState& view) {
  const int32_t link = db.Datapointer.Current.DefinitionLink();
  if (view.ShownDefinition == link) return;
  LoadDefinitionOfCurrent(db);
  view.ShownDefinition = link;
}

void FillBand(Canvas& canvas, int32_t top, int32_t height) {
  const Rect clip = canvas.ClipRect();
  canvas.FillRect({clip.Left, top, clip.Right, top + height});
}

std::string_view Ellipsis() {
  static const Text ellipsis = W("…");
  return ellipsis;
}

// The text at x within room pixels: whole when it fits; without its blanks when that fits, a
// value padded on the left still ending at the column's right; else its longest beginning that
// fits with an ellipsis, leaving `gap` pixels.
void DrawFitted(Canvas& canvas, int32_t x, int32_t y, std::string_view text, int32_t room,
                int32_t gap) {
  if (canvas.TextWidth(text) <= room) return canvas.TextOut(x, y, text);
  const std::string_view bare = WithoutPadding(text);
  const int32_t width = canvas.TextWidth(bare);
  if (width <= room) {
    const bool right = !text.empty() && text.front() == ' ';
    return canvas.TextOut(right ? x + room - width : x, y, bare);
  }
  room -= gap;
  size_t low = 0;
  size_t high = bare.size();
  while (low < high) {
    const size_t mid = (low + high + 1) / 2;
    if (canvas.TextWidth(Text(bare.substr(0, mid)) + Text(Ellipsis())) <= room) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  if (low == 0 && canvas.TextWidth(Ellipsis()) > room) return;
  canvas.TextOut(x, y, Text(bare.substr(0, low)) + Text(Ellipsis()));
}

// The columns of a row or of the header, left to right. Each text is cut to its column's width
// in characters, or fitted in pixels in the window, where the columns scrolled off are passed.
class ColumnPen {
 public:
  ColumnPen(const DatabaseFile& db, ViewState& view, Canvas& canvas, int32_t y, bool header)
      : db_(db), view_(view), canvas_(canvas), y_(y), header_(header) {}

  void Draw(const FieldDefinition& entry, int32_t index, std::string_view text) {
    if (ordinal_++ < view_.Look.first_column) return;
    const int32_t width = ShownColumnWidth(db_, view_, entry, index);
    if (view_.Look.fit_texts) {
      // A name keeps a gap to the next one; a value may reach the next column unless cut.
      const int32_t gap = view_.CharWidth / 2;
      const int32_t room = width * view_.CharWidth - (header_ ? gap : 0);
      DrawFitted(canvas_, view_.PenX, y_, text, room, gap);
    } else {
      canvas_.TextOut(view_.PenX, y_, text.substr(0, static_cast<size_t>(width)));
    }
    view_.PenX += width * view_.CharWidth;
  }

 private:
  const DatabaseFile& db_;
  ViewState& view_;
  Canvas& canvas_;
  int32_t y_;
  bool header_;
  int32_t ordinal_ = 0;
};

void DrawCaption(DatabaseFile& db, ViewState& view, Canvas& canvas) {
  const PointerRecord& record = db.Datapointer.Current;
  const bool sub_list_header = record.ContentKind() == kHeaderKind && record.Right() > 0;
  if (!canvas.DrawsText()) return;
  const Text caption = record.Pos() == 0 ? Text(kRootCaption) : RecordCaption(db);
  if (sub_list_header) canvas.SetFontColor(kNavy);
  canvas.SetBold(true);
  canvas.TextOut(view.PenX, view.PenY, caption);
  canvas.SetBold(false);
  canvas.SetFontColor(kBlack);
}

// 1, -1 without a loaded definition, kRowUnreadable when the values cannot be reached.
int32_t DrawValues(DatabaseFile& db, ViewState& view, Canvas& canvas) {
  LoadShownDefinition(db, view);
  if (!db.DefinitionBuffer.DefinitionsLoaded) return -1;
  if (db.SeekPos(PayloadPos(db.Datapointer.Current.DataLink())) < 0) return kRowUnreadable;
  if (!canvas.DrawsText()) return 1;
  ColumnPen pen(db, view, canvas, view.PenY, false);
  WalkShownValues(db, [&](const FieldDefinition& entry, const ValueLayout::Value& value) {
    char text[kMaxValueText];
    bool taken = false;
    const char* end = WriteValueText(value.type, entry, HeldValue().data(), text, &taken);
    pen.Draw(entry, value.index, std::string_view(text, end));
  });
  return 1;
}

// The discs of the margin, red for a parent, navy for a sub-list, yellow (over the navy one)
// for a link to another database.
void DrawDiscs(const PointerRecord& record, ViewState& view, Canvas& canvas) {
  const int32_t h = view.CharWidth / 2;
  const int32_t y = view.PenY;
  if (record.Left() > 0) {
    canvas.SetBrushColor(kRed);
    canvas.Ellipse(h, y + h, 3 * h, y + 3 * h);
  }
  const bool linked = record.ContentKind() == kLinkKind;
  if (record.Right() <= 0 && !linked) return;
  const int32_t x = canvas.TextWidth(kDiscZone);
  if (record.Right() > 0) {
    canvas.SetBrushColor(kNavy);
    canvas.Ellipse(x + h, y + h, x + 3 * h, y + 3 * h);
  }
  if (linked) {
    canvas.SetBrushColor(kYellow);
    canvas.Ellipse(x + h, y + h, x + 3 * h, y + 3 * h);
  }
}

// 1 drawn, 0 no data, -1 no definition.
int32_t DrawFieldNames(DatabaseFile& db, ViewState& view, Canvas& canvas) {
  if (db.Datapointer.Current.DataLink() == 0) return 0;
  LoadShownDefinition(db, view);
  const DefinitionBuffer& buffer = db.DefinitionBuffer;
  if (!buffer.DefinitionsLoaded) return -1;
  const uint8_t count = static_cast<uint8_t>(buffer.OwnFieldCount + buffer.InheritedFieldCount);
  ColumnPen pen(db, view, canvas, 0, true);
  for (int32_t i = 0; i < count; ++i) {
    FieldDefinition entry;
    GetField(db, static_cast<uint8_t>(i), &entry);
    if (entry.FieldType() == kParentReferenceType || entry.Hidden() != 0) continue;
    pen.Draw(entry, i, entry.FieldName());
  }
  return 1;
}

bool SlotShown(const ViewState& view, int32_t slot) {
  return slot >= 0 && slot < view.VisibleRows && slot < view.PaintedRows &&
         static_cast<size_t>(slot) < view.RowPositions.size();
}

// Repaints screen row slot + 1 from the record painted there last.
void RepaintSlot(DatabaseFile& db, ViewState& view, Canvas& canvas, int32_t slot, Color brush) {
  canvas.SetBrushColor(brush);
  db.Datapointer.Load(view.RowPositions[static_cast<size_t>(slot)]);
  view.PenY = (slot + 1) * view.RowHeight;
  PaintRow(db, view, canvas);
}

// Steps of `steps` records down from the cursor's; false when the list ends first.
bool StepDown(Datapointer& cursor, int32_t steps) {
  for (; steps > 0; --steps) {
    if (cursor.Current.Down() == 0 || cursor.MoveDown() != 0) return false;
  }
  return true;
}

// Steps of `steps` records up from the cursor's record at `at`, each record met lying where the
// link named and leading back down to the one before: the rows a count down from the first
// record finds. False at the first that does not, or at the top.
bool StepUpMutual(Datapointer& cursor, int32_t at, int32_t steps) {
  if (cursor.Current.Pos() != at) return false;
  for (; steps > 0; --steps) {
    const int32_t to = cursor.Current.Up();
    if (to == 0 || cursor.MoveUp() != 0 || cursor.Current.Pos() != to ||
        cursor.Current.Down() != at) {
      return false;
    }
    at = to;
  }
  return true;
}

// The cursor to list row TopRow, as GotoRow(TopRow + 1) would find it, but from the nearest
// record whose row the last layout or paint knew: the one at the old TopRow, the first or the
// last of the list. GotoRow when none is known, on a list whose links the layout did not find
// mutual, and when a step up does not lead back. True when the row was reached.
bool GoToTopRow(DatabaseFile& db, const ViewState& view) {
  Datapointer& cursor = db.Datapointer;
  const auto go_to_row = [&] { return cursor.GotoRow(view.TopRow + 1) == 0; };
  if (view.LaidOutTopRow < 0 || !view.LinksMutual) return go_to_row();
  struct Known {
    int32_t row;
    int32_t pos;
  };
  const Known known[] = {{view.LaidOutTopRow, view.TopRecord},
                         {0, view.FirstRecord},
                         {view.RowCount - 1, view.LastRecord}};
  const Known* from = &known[0];
  for (const Known& k : known) {
    if (std::abs(view.TopRow - k.row) < std::abs(view.TopRow - from->row)) from = &k;
  }
  cursor.Load(from->pos);
  const int32_t steps = view.TopRow - from->row;
  if (steps < 0 && !StepUpMutual(cursor, from->pos, -steps)) return go_to_row();
  const bool reached = StepDown(cursor, steps);
  cursor.LastDirection = kDown;  // as GotoRow leaves it
  return reached;
}

// Whether the cursor's copy of its record is the record as the file holds it now: the walk takes
// its first step from the copy, the index knows only the file.
bool CursorAsInFile(DatabaseFile& db) {
  Datapointer& cursor = db.Datapointer;
  const PointerRecord held = cursor.Current;
  const bool same = cursor.Load(held.Pos()) == 0 && cursor.Current == held;
  cursor.Current = held;
  return same;
}

// The layout's walk: the cursor's own steps up and down the list, but each record's links read
// through the file's view, with no positioning, virtual call or bookkeeping of the engine's per
// record, and only the links (Pos, Up and Down lead the record). A record the view does not hold
// whole is the cursor's to step to itself. Leave puts the cursor, and the file, where the
// cursor's own steps would have left them.
class LinkWalk {
 public:
  explicit LinkWalk(DatabaseFile& db)
      : db_(db), view_(db.Datapointer.Owner == &db ? db.View() : ReadView()) {
    Take();
  }

  int32_t Pos() const { return links_.Pos(); }
  int32_t Up() const { return links_.Up(); }
  int32_t Down() const { return links_.Down(); }
  // Where the record reached was read: the link followed, whatever its Pos says.
  int32_t At() const { return at_; }
  // Whether the last step met a record lying where the link named and linking back to the one
  // it was reached from.
  bool Mutual(int32_t from, Direction direction) const {
    return links_.Pos() == at_ && (direction == kUp ? links_.Down() : links_.Up()) == from;
  }

  // The cursor's MoveUp or MoveDown: 0 when the record the link names was read.
  int32_t Step(Direction direction) {
    const int32_t to = direction == kUp ? links_.Up() : links_.Down();
    if (to > 0 && to <= view_.size() - kPointerRecordSize &&
        view_.Copy(to, links_.data(), kLinkBytes)) {
      FetchAhead(to);
      read_at_ = to;
      at_ = to;
      direction_ = direction;
      return 0;
    }
    Leave();
    Datapointer& cursor = db_.Datapointer;
    const int32_t result = direction == kUp ? cursor.MoveUp() : cursor.MoveDown();
    Take();
    at_ = to;
    return result;
  }
  // The cursor on the record reached, read as its own last step would have read it.
  void Leave() {
    if (read_at_ == 0) return;
    Datapointer& cursor = db_.Datapointer;
    cursor.Load(read_at_);
    cursor.LastDirection = direction_;
    read_at_ = 0;
  }
  // Whether the cursor's copy of its record is the one its file holds at its Pos, looked at
  // quietly: a Pos outside the file is no record of it, and no failed read is logged.
  bool AsInFile() {
    const PointerRecord& held = db_.Datapointer.Current;
    if (view_.ok()) {
      PointerRecord there;
      return view_.Copy(held.Pos(), there.data(), kPointerRecordSize) && there == held;
    }
    return held.Pos() >= 0 && int64_t{held.Pos()} + kPointerRecordSize <= db_.FileSize() &&
           CursorAsInFile(db_);
  }
  // Walks on from the cursor's record, as if read at its Pos.
  void Take() {
    links_ = db_.Datapointer.Current;
    read_at_ = 0;
    at_ = links_.Pos();
  }

 private:
  static constexpr int64_t kLinkBytes = 16;
  static constexpr int64_t kStepsAhead = 32;
  static constexpr int64_t kLongestStep = 64 << 10;

  // The records of a list mostly lie at even steps in the file (appended one after the other):
  // the links of the one kStepsAhead steps on are fetched now, which neither the processor nor
  // the walk, waiting for each link in turn, would do in time.
  void FetchAhead(int32_t to) const {
    const int64_t step = std::clamp(int64_t{to} - read_at_, -kLongestStep, kLongestStep);
    const int64_t ahead = to + kStepsAhead * step;
    view_.Prefetch(ahead + 4);
    view_.Prefetch(ahead + kLinkBytes - 1);  // the links may reach into the next line
  }

  DatabaseFile& db_;
  const ReadView view_;
  PointerRecord links_;  // the record reached; past kLinkBytes, the cursor's
  int32_t read_at_ = 0;  // where the view read it; 0 when the cursor did
  int32_t at_ = 0;
  Direction direction_ = kDown;
};

// LayoutRows's walk, answered by the index of the list; the cursor on the selected record.
void LayOutFromIndex(DatabaseFile& db, ViewState& view, const ListIndex& index) {
  Datapointer& cursor = db.Datapointer;
  const int32_t current = cursor.Current.Pos();
  const int32_t above = index.RowOf(current);
  view.SelectedRow = above;
  view.RowCount = index.rows();
  view.LinksMutual = true;  // kept only for such lists
  if (above >= view.VisibleRows) view.TopRow = above - view.VisibleRows + 1;
  cursor.Load(index.At(0));
  view.ShownDefinition = cursor.Current.DefinitionLink();
  LoadDefinitionOfCurrent(db);
  cursor.Load(current);
  if (view.VisibleRows > 0) {
    view.LaidOutTopRow = view.TopRow;
    view.TopRecord = index.At(view.TopRow);
    view.FirstRecord = index.At(0);
    view.LastRecord = index.At(view.RowCount - 1);
  }
  // The direction of the walk's last step.
  if (view.RowCount - 1 > above) {
    cursor.LastDirection = kDown;
  } else if (above > 0) {
    cursor.LastDirection = kUp;
  }
}

}  // namespace

SavedCursor::SavedCursor(DatabaseFile& db) : db_(db), held_(db.Datapointer.Current) {
  const uint16_t before = db.PositionStack.Count;
  PushPosition(db);
  pushed_ = db.PositionStack.Count > before;
}

SavedCursor::~SavedCursor() {
  if (!pushed_) return;
  PopPosition(db_);
  if (db_.Datapointer.Current.Pos() != held_.Pos()) db_.Datapointer.Current = held_;
}

std::string_view WithoutPadding(std::string_view text) {
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

int32_t ShownColumnWidth(const DatabaseFile& db, const ViewState& view,
                         const FieldDefinition& entry, int32_t index) {
  if (view.Look.widths != nullptr) {
    const int32_t width = view.Look.widths->WidthOf(db.DefinitionBuffer.DefinitionName, index);
    if (width > 0) return width;
  }
  return ColumnWidth(entry);
}

bool& PaintingNow() {
  static bool painting = false;
  return painting;
}

void LayoutRows(DatabaseFile& db, ViewState& view, Canvas& canvas) {
  const Rect clip = canvas.ClipRect();
  canvas.FillRect(clip);
  ResetView(view);
  view.RowHeight = canvas.TextHeight(RowHeightProbe());
  view.CharWidth = canvas.TextWidth("0");
  view.PenX = canvas.TextWidth(kMargin);
  view.VisibleRows = view.RowHeight > 0 ? clip.Bottom / view.RowHeight - 1 : 0;
  FitSlots(view);
  if (!db.IsOpen()) return;

  Datapointer& cursor = db.Datapointer;
  const int32_t current = cursor.Current.Pos();
  SavedCursor saved(db);
  ListIndexes& indexes = ListIndexesOfProcess();
  if (const ListIndex* index = indexes.Find(db, current); index != nullptr && CursorAsInFile(db)) {
    return LayOutFromIndex(db, view, *index);
  }
  // The list's records in order, for an index: kept only when every link on the way is
  // mutual and both ends are reached, from a cursor whose copy of its record is the file's.
  FileIdentity before;
  bool whole = indexes.enabled() && current != 0 && IdentityOf(db, &before);
  LinkWalk walk(db);
  // Mutual links up from the cursor's record lead back down to it from the first: then the
  // steps up are the selected row and the walk goes on down from the cursor, each record read
  // once. Anywhere else the list is counted down from the first record, as it is shown.
  bool mutual = walk.AsInFile();
  whole = whole && mutual;
  PositionRuns walked_up;    // from the cursor's record up
  PositionRuns walked_down;  // from the one below it down
  if (whole) walked_up.Add(current);
  // Only a cycle makes a list longer than the file has records.
  const int32_t limit = db.RecordLimit();
  int32_t above = 0;
  int32_t top = current;
  int32_t from = current;  // where the record the last step left lies
  while (walk.Up() != 0 && above < limit && walk.Step(kUp) == 0) {
    if (mutual) {
      mutual = walk.Mutual(from, kUp);
      from = walk.At();
      if (whole) walked_up.Add(from);
    }
    if (++above == view.VisibleRows - 1) top = walk.At();
  }
  walk.Leave();
  mutual = mutual && cursor.Current.Up() == 0;
  whole = whole && mutual;
  view.ShownDefinition = cursor.Current.DefinitionLink();
  const int32_t first = cursor.Current.Pos();
  // The definition's load puts the cursor back by the record's Pos, which on a damaged file may
  // name another place than the one the walk reached: the count goes on from the record itself.
  const PointerRecord first_record = cursor.Current;
  LoadDefinitionOfCurrent(db);
  if (mutual) {
    cursor.Load(current);
  } else {
    cursor.Current = first_record;
    above = 0;  // counted from the first record
    top = first;
  }
  view.SelectedRow = above;
  view.RowCount = above + 1;
  from = cursor.Current.Pos();
  walk.Take();
  while (walk.Down() != 0 && view.RowCount < limit && walk.Step(kDown) == 0) {
    if (mutual) {
      mutual = walk.Mutual(from, kDown);
      from = walk.At();
      if (whole) walked_down.Add(from);
    }
    // The cursor's record met again, or first on a count from the top: the last meeting marks.
    if (walk.Pos() == current) view.SelectedRow = view.RowCount;
    ++view.RowCount;
  }
  walk.Leave();
  if (view.SelectedRow >= view.VisibleRows) {
    view.TopRow = view.SelectedRow - view.VisibleRows + 1;
  } else {
    top = first;
  }
  whole = whole && mutual && cursor.IsLast();
  view.LinksMutual = mutual && view.SelectedRow == above;
  if (view.VisibleRows > 0) {
    view.LaidOutTopRow = view.LinksMutual ? view.TopRow : 0;
    view.TopRecord = view.LinksMutual ? top : first;
    view.FirstRecord = first;
    view.LastRecord = cursor.Current.Pos();
  }
  if (!whole) return;
  // From the cursor up, then down from it: in order once the part above is turned round.
  walked_up.Finish();
  walked_down.Finish();
  walked_up.Reverse();
  walked_up.Append(walked_down);
  indexes.Keep(db, before, std::move(walked_up));
}

void PaintRows(DatabaseFile& db, ViewState& view, Canvas& canvas) {
  PaintRows(db, view, canvas, [](int32_t) {});
}

void PaintRows(DatabaseFile& db, ViewState& view, Canvas& canvas,
               const std::function<void(int32_t line)>& painted) {
  if (PaintingNow() || !db.IsOpen()) return;
  PaintingNow() = true;
  {
    SavedCursor saved(db);
    Datapointer& cursor = db.Datapointer;
    PaintHeaderRow(db, view, canvas);
    painted(0);
    view.PenY = view.RowHeight;
    const bool reached = GoToTopRow(db, view);
    FitSlots(view);
    if (reached && view.VisibleRows > 0) {
      view.LaidOutTopRow = view.TopRow;
      view.TopRecord = cursor.Current.Pos();
    }
    view.PaintedRows = 0;
    for (int32_t k = 0; k < view.VisibleRows; ++k) {
      view.RowPositions[static_cast<size_t>(k)] = cursor.Current.Pos();
      ++view.PaintedRows;
      canvas.SetBrushColor(view.TopRow + k == view.SelectedRow  ? kYellow
                           : Marked(view, cursor.Current.Pos()) ? kPaleYellow
                                                                : kWhite);
      const int32_t drawn = PaintRow(db, view, canvas);
      painted(k + 1);
      if (drawn == kRowUnreadable || cursor.MoveDown() != 0) break;
    }
    canvas.SetBrushColor(kWhite);
  }
  PaintingNow() = false;
}

int32_t PaintRow(DatabaseFile& db, ViewState& view, Canvas& canvas) {
  const PointerRecord record = db.Datapointer.Current;
  canvas.SetFontColor(kBlack);
  const int32_t x0 = view.PenX;
  FillBand(canvas, view.PenY, view.RowHeight);
  int32_t drawn = 1;
  if (record.DefinitionLink() == 0) {
    DrawCaption(db, view, canvas);
  } else {
    drawn = DrawValues(db, view, canvas);
  }
  view.PenX = x0;
  if (drawn == 1) DrawDiscs(record, view, canvas);
  // An empty band still takes its screen row: the positions saved by the paint must match the
  // rows shown, or a click would select another record than the one under it.
  if (drawn != kRowUnreadable) view.PenY += view.RowHeight;
  return drawn;
}

int32_t PaintHeaderRow(DatabaseFile& db, ViewState& view, Canvas& canvas) {
  const int32_t x0 = view.PenX;
  canvas.SetBrushColor(kGrey);
  canvas.SetFontColor(kWhite);
  canvas.SetBold(true);
  FillBand(canvas, 0, view.RowHeight);
  const int32_t result = DrawFieldNames(db, view, canvas);
  view.PenX = x0;
  canvas.SetBrushColor(kWhite);
  canvas.SetFontColor(kBlack);
  canvas.SetBold(false);
  return result;
}

int32_t RowsShown(const ViewState& view) {
  return std::min({view.VisibleRows, view.RowCount - view.TopRow, view.PaintedRows});
}

void SelectRowAt(DatabaseFile& db, ViewState& view, Canvas& canvas, int32_t y) {
  if (view.RowHeight <= 0) return;
  const int32_t row = y / view.RowHeight;
  if (row < 1 || row > RowsShown(view) || !SlotShown(view, row - 1)) return;
  const int32_t old_slot = view.SelectedRow - view.TopRow;
  if (SlotShown(view, old_slot)) {
    const int32_t pos = view.RowPositions[static_cast<size_t>(old_slot)];
    RepaintSlot(db, view, canvas, old_slot, Marked(view, pos) ? kPaleYellow : kWhite);
  }
  RepaintSlot(db, view, canvas, row - 1, kYellow);
  canvas.SetBrushColor(kWhite);
  view.SelectedRow = view.TopRow + row - 1;
}

}  // namespace lat

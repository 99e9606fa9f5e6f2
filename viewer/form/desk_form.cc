#include "viewer/form/desk_form.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "common/version.h"
#include "data/tree_walk.h"
#include "latapi/file_system.h"
#include "latapi/open.h"
#include "latapi/value_walk.h"
#include "ls_reg/platform.h"
#include "ls_reg/settings.h"
#include "ls_reg/warnings.h"
#include "viewer/content_kind.h"
#include "viewer/form/recent_files.h"
#include "viewer/form/window_place.h"
#include "viewer/list_index.h"

namespace lat {
namespace {

// The screen-wide hourglass for the length of a scope.
class BusyCursor {
 public:
  explicit BusyCursor(FormShell& shell) : shell_(shell) { shell_.SetBusy(true); }
  ~BusyCursor() { shell_.SetBusy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  FormShell& shell_;
};

constexpr std::string_view kDefaultDatabase = "lattisan.pdb";

// The first argument or the default database. A name too long for the engine is not cut here:
// cut, it would name another file, so Open refuses it whole.
Text DatabaseName() {
  return DatabaseFileName(DatabaseArgument());
}

// A start without an argument opens the default database when there is one to open: the file
// is there, or the open may create it.
bool DefaultDatabaseWanted() {
  if (Files().FileExists(Text(kDefaultDatabase))) return true;
  const Text before = CurrentSection();
  SelectSection("LATTISAN-SERVER");
  const bool create = IniReadBool("AutoCreateDatabase");
  SelectSection(before);
  return create;
}

// The Windows-1252 text of a typed name; false when it holds a character the system's texts
// cannot, since no record can then be named so.
bool SystemText(std::string_view typed, Text* text) {
  const Text whole = W(typed);
  *text = Cut(whole, 255);
  return ToUtf8(whole) == typed;
}

// After the keys of the list.
constexpr std::string_view kWindowKeysHelp =
    "Alt+Høyre: fram igjen etter Alt+Venstre\n"
    "Ctrl+F: finn, F3: finn neste, Shift+F3: finn forrige\n"
    "Ctrl+G: gå til en rad eller en posisjon\n"
    "Ctrl+C: kopier raden; Shift+klikk og Ctrl+klikk merker flere rader\n"
    "Ctrl++, Ctrl+-, Ctrl+0: større, mindre og vanlig tekst\n"
    "Ctrl+O: åpne en database, F5: les filen på nytt, Ctrl+Q: avslutt\n\n"
    "Klikk velger en rad. Den røde prikken viser foreldrelisten, den blå underlisten og den "
    "gule lenken til en annen database.";

constexpr std::string_view kAboutText =
    "\n\nViser databaser av Lattisan-formatet og endrer aldri en post. En database som mangler, "
    "lages bare når innstillingene ber om det.";

}  // namespace

// The file names of the design platform ignore case, so a user's "kunder" meant kunder.pdb as
// much as kunder.PDB: the suffix is tried in every case, ".PDB" first.
Text DatabaseFileName(std::string_view given) {
  Text name(given);
  if (name.find('.') != Text::npos) return name;
  const Text upper = name + ".PDB";
  if (Files().FileExists(upper)) return upper;
  for (int lower_letters = 7; lower_letters > 0; --lower_letters) {
    Text candidate = name + ".";
    for (int i = 0; i < 3; ++i) {
      const char letter = "PDB"[i];
      candidate +=
          (lower_letters >> (2 - i) & 1) ? static_cast<char>(letter + ('a' - 'A')) : letter;
    }
    if (Files().FileExists(candidate)) return candidate;
  }
  return upper;
}

DeskForm::DeskForm(FormShell& shell) : shell_(shell) {
  ListIndexesOfProcess().SetEnabled(true);
  PasswordsShown() = false;
  view_.Look = {&widths_, true, 0, &marked_positions_};
}

void DeskForm::FormCreate() {
  message_ = UserWarningsLine();  // what the start passed over, until the first event
  const int32_t kept = SavedTextSize();
  if (std::find(std::begin(kTextSizes), std::end(kTextSizes), kept) != std::end(kTextSizes)) {
    text_size_ = kept;
    shell_.SetTextSize(kept);
  }
  if (Arguments().empty() && !DefaultDatabaseWanted()) {
    started_empty_ = true;
    shell_.SetCaption("Korvella Lattisan Viewer", "Lattisan Viewer");
    vis();
    return;
  }
  const Text name = DatabaseName();
  Open(db_, name);
  shell_.SetCaption("Korvella Lattisan Viewer(" + name + ")", name);
  if (db_.IsOpen()) RememberRecentFile(name);
  vis();
}

Text DeskForm::NotOpenedText() const {
  return StartedEmpty() ? W("Ingen database er åpnet") : OpenFailureText(db_);
}

void DeskForm::OfferDatabase() {
  if (StartedEmpty()) FileOpen();
}

void DeskForm::FormResize() {
  if (task_running_) {
    layout_pending_ = true;
    return;
  }
  if (StillLaidOut()) return shell_.Invalidate();
  vis();
}

void DeskForm::FormShow() {
  if (StillLaidOut()) return shell_.Invalidate();
  vis();
}

bool DeskForm::StillLaidOut() {
  return laid_out_.valid && db_.IsOpen() && laid_out_.clip == canvas().ClipRect() &&
         laid_out_.top_row == view_.TopRow && laid_out_.record == db_.Datapointer.Current.Pos();
}

void DeskForm::vis() {
  BusyCursor busy(shell_);
  laid_out_.valid = false;
  start_page_shown_ = false;
  if (db_.IsOpen()) {
    LayoutRows(db_, view_, canvas());
    PaintRows(db_, view_, canvas());
    laid_out_ = {canvas().ClipRect(), view_.TopRow, db_.Datapointer.Current.Pos(), true};
  } else if (StartedEmpty()) {
    ShowStartPage({});
  } else {
    ShowOpenFailure();
  }
  fixscrollbar();
  Shown();
}

// The bar of a list that fits is disabled and keeps the maximum of the list before it.
void DeskForm::fixscrollbar() {
  const int32_t d = view_.RowCount - view_.VisibleRows;
  if (d > 0) {
    bar_.maximum = d;
    bar_.enabled = true;
  } else {
    bar_.enabled = false;
  }
  bar_.large_change = static_cast<int16_t>(view_.VisibleRows);
  bar_.position = std::clamp(view_.TopRow, 0, std::max(bar_.maximum, 0));
  shell_.SetScrollBar(bar_);
  FitColumnBar();
}

void DeskForm::FormPaint() {
  shell_.Invalidate();
}

void DeskForm::PaintBox1Paint() {
  if (db_.IsOpen()) PaintRows(db_, view_, canvas());
  fixscrollbar();
  shell_.Invalidate();
}

void DeskForm::ScrollBar1Change(int32_t position) {
  if (task_running_) return;
  view_.TopRow = position;
  PaintBox1Paint();
}

// Without an open database there is nothing to select or move to; the empty window's recent
// files open with a click.
void DeskForm::paintbox1MouseDown(int32_t x, int32_t y) {
  if (!db_.IsOpen() && start_page_shown_ && !task_running_) return StartPageClick(x, y);
  if (RowCell edge; ColumnEdgeAt(x, y, &edge) >= 0) {
    drag_entry_ = edge.entry;
    drag_left_ = edge.left;
    drag_moved_ = false;
    return;
  }
  if (!db_.IsOpen() || task_running_) return;
  message_.clear();
  ForgetMarks();
  if (history_.Click(db_, view_, canvas(), x, y) > 0) {
    if (!db_.IsOpen()) ShowOpenFailure();  // a link to a file that cannot be opened
    fixscrollbar();
  }
  Shown();
}

void DeskForm::StartPageClick(int32_t x, int32_t y) {
  const Rect& b = open_button_;
  if (x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom) return FileOpen();
  if (start_line_height_ <= 0 || y < start_first_file_line_) return;
  const size_t line = static_cast<size_t>((y - start_first_file_line_) / start_line_height_);
  if (line < start_files_.size()) OpenDatabase(start_files_[line]);
}

// Within the range of the bar; a disabled bar does not scroll.
void DeskForm::PaintBox1Wheel(int32_t angle_delta) {
  wheel_remainder_ += angle_delta;
  const int32_t notches = wheel_remainder_ / kWheelNotch;
  wheel_remainder_ -= notches * kWheelNotch;
  if (notches == 0 || !bar_.enabled || task_running_) return;
  const int32_t position = std::clamp(bar_.position - notches * kWheelRows, 0, bar_.maximum);
  if (position != bar_.position) ScrollBar1Change(position);
}

void DeskForm::PressViewKey(ViewKey key) {
  if (task_running_) return;
  message_.clear();
  ForgetMarks();
  const int32_t result = history_.Press(db_, view_, canvas(), key);
  if (result > 0 && !db_.IsOpen()) ShowOpenFailure();
  if (result >= 0) fixscrollbar();
  Shown();
}

// An empty text would find every record: nothing is searched.
void DeskForm::Find(std::string_view typed) {
  if (task_running_) return;
  message_.clear();
  Text text;
  const bool expressible = SystemText(typed, &text);
  if (text.empty()) {
    Shown();
    return;
  }
  find_text_ = text;
  if (!expressible) {
    message_ = W("Fant ikke «") + text + W("»");
    Shown();
    return;
  }
  FindAgain(FindDirection::kNext);
}

void DeskForm::FindAgain(FindDirection direction) {
  if (task_running_ || !db_.IsOpen() || find_text_.empty()) return;
  message_.clear();
  FindResult result;
  {
    Task task(*this);
    std::unique_ptr<FormProgress> progress =
        shell_.StartProgress(W("Søker etter «") + find_text_ + W("» ..."), db_.RecordLimit());
    result = FindInTree(db_, db_.Datapointer.Current.Pos(), FoldedForFind(find_text_), direction,
                        [&](int64_t done) { return progress->Advance(done); });
  }
  if (result.stopped) {
    message_ = W("Søket ble avbrutt");
  } else if (!result.found) {
    message_ = W("Fant ikke «") + find_text_ + W("»");
  } else {
    ShowRecord(*result.found);
    if (result.wrapped) {
      message_ = direction == FindDirection::kNext ? W("Søket fortsatte fra begynnelsen")
                                                   : W("Søket fortsatte fra slutten");
    }
  }
  Shown();
}

void DeskForm::GoBack() {
  FollowHistory(&LinkHistory::GoBack, W("Ingen lenke å gå tilbake fra"));
}

void DeskForm::GoForward() {
  FollowHistory(&LinkHistory::GoForward, W("Ingen lenke å gå fram til"));
}

void DeskForm::FollowHistory(HistoryStep step, const Text& none) {
  if (task_running_) return;
  message_.clear();
  if ((history_.*step)(db_, view_, canvas()) < 0) {
    message_ = none;
  } else {
    if (!db_.IsOpen()) ShowOpenFailure();
    fixscrollbar();
  }
  Shown();
}

Text DeskForm::StatusText() const {
  if (!message_.empty()) return message_;
  if (StartedEmpty()) return NotOpenedText();
  if (!db_.IsOpen()) return W("Fil ") + db_.FileName + W(" (ikke åpnet)");
  if (no_database_) return W("Filen ") + db_.FileName + W(" er ingen Lattisan-database");
  const PointerRecord& record = db_.Datapointer.Current;
  Text text = W("Posisjon ") + Dec(record.Pos()) + W("   Innhold ") +
              ContentKindName(record.ContentKind()) + W("   Fil ") + db_.FileName;
  if (view_.RowCount > 0) {
    text += W("   rad ") + GroupedCount(int64_t{view_.SelectedRow} + 1) + W(" av ") +
            GroupedCount(view_.RowCount);
  }
  return text;
}

void DeskForm::ShowRecord(int32_t pos) {
  db_.Datapointer.Load(pos);
  LayoutRows(db_, view_, canvas());
  PaintRows(db_, view_, canvas());
  fixscrollbar();
}

// Once for each database shown, the first or one a link led to.
void DeskForm::TellIfTooLarge() {
  if (!db_.IsOpen() || db_.FileName == told_too_large_ || !db_.TooLarge()) return;
  told_too_large_ = db_.FileName;
  shell_.ShowMessage(W("Korvella Lattisan Viewer"), TooLargeText(db_.FileName, db_.FileSize()));
}

bool DeskForm::FoundNoDatabase() {
  if (!db_.IsOpen()) {
    examined_.clear();
    no_database_ = false;
    return false;
  }
  if (db_.FileName == examined_) return false;
  examined_ = db_.FileName;
  const PointerRecord held = db_.Datapointer.Current;
  PointerRecord root;
  no_database_ =
      ExamineTarget(db_, 0, db_.AppendPos(), db_.View(), &root) != Target::kPointerRecord;
  db_.Datapointer.Current = held;
  return no_database_;
}

Canvas& DeskForm::ClearedPaintBox() {
  const ColumnLook look = view_.Look;
  view_ = ViewState{};
  view_.Look = look;
  Canvas& c = canvas();
  c.SetBrushColor(kWhite);
  c.FillRect(c.ClipRect());
  c.SetFontColor(kBlack);
  c.SetBold(false);
  return c;
}

void DeskForm::ShowOpenFailure() {
  ShowStartPage(OpenFailureText(db_));
}

namespace {

constexpr Color kButtonFace{225, 225, 225};
constexpr Color kDropFace{245, 245, 250};
constexpr Color kFailureRed{176, 0, 0};

// A box with a one-pixel border in the text's grey.
void DrawBox(Canvas& c, const Rect& box, Color face) {
  c.SetBrushColor(kGrey);
  c.FillRect(box);
  c.SetBrushColor(face);
  c.FillRect({box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1});
  c.SetBrushColor(kWhite);
}

}  // namespace

// What a window without a database offers: why there is none, Åpne..., the recent files to
// click on and a box to drop a file in.
void DeskForm::ShowStartPage(const Text& failure) {
  Canvas& c = ClearedPaintBox();
  start_page_shown_ = true;
  const int32_t height = c.TextHeight("0");
  const int32_t x = c.TextWidth("0000");
  c.SetBold(true);
  if (!failure.empty()) c.SetFontColor(kFailureRed);
  c.TextOut(x, height, failure.empty() ? W("Ingen database er åpnet") : failure);
  c.SetFontColor(kBlack);
  const Text open = W("Åpne...");
  const int32_t pad = c.TextWidth("0");
  open_button_ = {x - pad, 3 * height - height / 3, x + c.TextWidth(open) + pad,
                  4 * height + height / 3};
  DrawBox(c, open_button_, kButtonFace);
  c.TextOut(x, 3 * height, open);
  c.SetBold(false);
  c.TextOut(open_button_.Right + pad, 3 * height, W("eller Fil > Åpne (Ctrl+O)"));
  start_files_ = ReadRecentFiles();
  start_line_height_ = height + height / 2;
  start_first_file_line_ = 6 * height;
  c.TextOut(x, 5 * height, start_files_.empty() ? W("Ingen siste filer.") : W("Siste filer:"));
  for (size_t i = 0; i < start_files_.size(); ++i) {
    const int32_t y = start_first_file_line_ + static_cast<int32_t>(i) * start_line_height_;
    c.SetFontColor(kNavy);
    c.TextOut(x + c.TextWidth("00"), y + height / 4,
              Dec(static_cast<int64_t>(i) + 1) + "  " + start_files_[i]);
  }
  c.SetFontColor(kBlack);
  const int32_t top =
      start_first_file_line_ +
      static_cast<int32_t>(std::max<size_t>(start_files_.size(), 1)) * start_line_height_ + height;
  const Rect clip = c.ClipRect();
  const int32_t left = x - pad;
  const Rect drop{left, top, std::max(clip.Right - left, left + 20 * pad), top + 4 * height};
  DrawBox(c, drop, kDropFace);
  const Text here = W("Slipp en database her");
  c.SetFontColor(kGrey);
  c.TextOut((drop.Left + drop.Right - c.TextWidth(here)) / 2, top + height + height / 2, here);
  c.SetFontColor(kBlack);
}

void DeskForm::Shown() {
  shell_.Invalidate();
  NoteFileIdentity();
  const bool no_database = FoundNoDatabase();
  shell_.SetStatusText(StatusText());
  FitBreadcrumb();
  if (no_database) {
    shell_.ShowMessage(W("Korvella Lattisan Viewer"),
                       W("Filen ") + db_.FileName +
                           W(" er ingen Lattisan-database: den begynner ikke med en rotpost"));
  }
  TellIfTooLarge();
  if (!details_shown_) return;
  details_ = RecordDetails{};
  if (db_.IsOpen()) {
    details_ = DescribeCurrentRecord(db_);
    view_.ShownDefinition = db_.Datapointer.Current.DefinitionLink();  // loaded for the details
  }
  shell_.ShowDetails(details_);
  marked_entry_ = -1;  // the pane shows no mark after new details
}

void DeskForm::SetPasswordsShown(bool shown) {
  PasswordsShown() = shown;
  if (task_running_) {
    layout_pending_ = true;
    return;
  }
  vis();
}

void DeskForm::SetDetailsShown(bool shown) {
  RememberDetailsShown(shown);
  details_shown_ = shown;
  if (shown) Shown();
}

void DeskForm::StepTextSize(int32_t steps) {
  constexpr int32_t kCount = static_cast<int32_t>(std::size(kTextSizes));
  int32_t at = 0;
  while (at + 1 < kCount && kTextSizes[at] < text_size_) ++at;
  SetTextSize(kTextSizes[std::clamp(at + steps, 0, kCount - 1)]);
}

void DeskForm::ZoomReset() {
  SetTextSize(kDesignTextSize);
}

void DeskForm::SetTextSize(int32_t pixels) {
  if (task_running_ || pixels == text_size_) return;
  text_size_ = pixels;
  RememberTextSize(pixels);
  shell_.SetTextSize(pixels);
  vis();
}

void DeskForm::ShowKeys() {
  shell_.ShowMessage(W("Taster"), W(std::string(kListKeysHelp) + std::string(kWindowKeysHelp)));
}

void DeskForm::ShowAbout() {
  shell_.ShowMessage(W("Om latview"), W("latview ") + kVersion + W(kAboutText));
}

void DeskForm::PaintBox1MouseMove(int32_t x, int32_t y) {
  mouse_x_ = x;
  mouse_y_ = y;
  if (details_shown_) MarkFieldUnderMouse();
}

// The field of the details under the mouse: only the selected row's cells are the details'
// record.
void DeskForm::MarkFieldUnderMouse() {
  int32_t entry = -1;
  RowCell cell;
  bool header = false;
  const bool on_selected =
      view_.RowHeight > 0 && mouse_y_ / view_.RowHeight == view_.SelectedRow - view_.TopRow + 1;
  if (on_selected && CellAt(mouse_x_, mouse_y_, &cell, &header) && !header) entry = cell.entry;
  if (entry == marked_entry_) return;
  marked_entry_ = entry;
  const DetailField* marked = nullptr;
  for (const DetailField& field : details_.fields) {
    if (entry >= 0 && field.entry == entry) marked = &field;
  }
  shell_.MarkDetailField(marked);
}

bool DeskForm::CellAt(int32_t x, int32_t y, RowCell* cell, bool* header) {
  if (!db_.IsOpen() || task_running_ || view_.RowHeight <= 0 || x < 0 || y < 0) return false;
  const int32_t row = y / view_.RowHeight;
  if (row > RowsShown(view_) ||
      (row > 0 && static_cast<size_t>(row - 1) >= view_.RowPositions.size())) {
    return false;
  }
  *header = row == 0;
  std::vector<RowCell> cells;
  {
    SavedCursor saved(db_);
    if (!*header) db_.Datapointer.Load(view_.RowPositions[static_cast<size_t>(row - 1)]);
    cells = *header ? HeaderCellsOfCurrent(db_, view_, canvas())
                    : RowCellsOfCurrent(db_, view_, canvas());
  }
  for (RowCell& c : cells) {
    if (x < c.left || x >= c.right) continue;
    *cell = std::move(c);
    return true;
  }
  return false;
}

Text DeskForm::ToolTipAt(int32_t x, int32_t y) {
  RowCell cell;
  bool header = false;
  if (!CellAt(x, y, &cell, &header)) return {};
  if (header) return cell.name + "\n" + cell.type;
  if (cell.name.empty()) return cell.value;
  return cell.name + ": " + cell.value;
}

// Each value as the system's text, without the blanks that pad it to its column, becomes UTF-8
// with no control byte, so that a tab in a value cannot make another column. Marked rows go in
// list order under a line of the first one's field names, as spreadsheets paste them.
void DeskForm::CopyRow() {
  if (!db_.IsOpen() || task_running_) return;
  std::string copied;
  if (marked_rows_.empty()) {
    copied = CopiedLine(RowCellsOfCurrent(db_, view_, canvas()), false);
  } else {
    SavedCursor saved(db_);
    for (const auto& [row, pos] : marked_rows_) {
      db_.Datapointer.Load(pos);
      if (copied.empty()) copied = CopiedLine(HeaderCellsOfCurrent(db_, view_, canvas()), true);
      copied += "\n" + CopiedLine(RowCellsOfCurrent(db_, view_, canvas()), false);
    }
  }
  shell_.SetClipboardText(copied);
  message_ = marked_rows_.empty()
                 ? W("Raden er kopiert")
                 : GroupedCount(static_cast<int64_t>(marked_rows_.size())) + W(" rader er kopiert");
  Shown();
}

void DeskForm::CopyValue() {
  RowCell cell;
  bool header = false;
  if (!CellAt(mouse_x_, mouse_y_, &cell, &header)) {
    message_ = W("Ingen verdi under musen");
  } else {
    shell_.SetClipboardText(ToUtf8(header ? cell.name : Text(WithoutPadding(cell.value)), true));
    message_ = W("Verdien er kopiert");
  }
  Shown();
}

}  // namespace lat

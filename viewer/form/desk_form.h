// DeskForm: the behaviour of the viewer's main window without a toolkit. It owns the database
// and the view, and decides what each event does to them: layout, paint, the scroll bar, keys,
// find, back and the status line. A FormShell gives it the canvas and shows the result.
#ifndef LAT_VIEWER_FORM_DESK_FORM_H_
#define LAT_VIEWER_FORM_DESK_FORM_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "data/list_table.h"
#include "latapi/database_file.h"
#include "viewer/form/column_widths.h"
#include "viewer/form/form_shell.h"
#include "viewer/form/list_path.h"
#include "viewer/form/record_details.h"
#include "viewer/form/record_find.h"
#include "viewer/form/row_cells.h"
#include "viewer/keys.h"
#include "viewer/painter.h"

namespace lat {

// The database a name given by the user means: a name without any point gets ".PDB", or the
// suffix in another case where only such a file exists.
Text DatabaseFileName(std::string_view given);

// What Gå til was given: a row of the shown list from 1, or with "@" or "0x" in front a
// record's byte position (decimal, hexadecimal).
struct GoToTarget {
  bool position = false;
  int64_t number = 0;
};
bool ParseGoTo(std::string_view typed, GoToTarget* target);

class NewFile;

class DeskForm {
 public:
  static constexpr int32_t kWheelRows = 3;     // rows scrolled by one notch of the wheel
  static constexpr int32_t kWheelNotch = 120;  // the wheel's angle delta of one notch
  // The text sizes of Større and Mindre tekst, in pixels; the design-time size is 11.
  static constexpr int32_t kTextSizes[] = {7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32};
  static constexpr int32_t kDesignTextSize = 11;

  // The window lays lists out again and again: it keeps the process's list indexes.
  explicit DeskForm(FormShell& shell);
  DeskForm(const DeskForm&) = delete;
  DeskForm& operator=(const DeskForm&) = delete;

  // Opens the database named by the first argument and paints the first screen. Without an
  // argument the default database is opened only when it is there or the settings let the
  // open create it; otherwise the window starts empty, with the recent files to click on.
  void FormCreate();
  // The window started empty and is still so: what the shell offers once it is shown (the
  // open dialog) comes first.
  bool StartedEmpty() const { return started_empty_ && !db_.IsOpen(); }
  // The open dialog of a window that started empty; nothing otherwise.
  void OfferDatabase();
  // Why no database is shown: the failed open's text, or that none was named.
  Text NotOpenedText() const;
  // Lays out and paints everything.
  void vis();
  // Fits the scroll bar to the list.
  void fixscrollbar();

  // The window uncovered or restored: shown again as it was painted, nothing laid out, so the
  // scroll position stays.
  void FormPaint();
  // Lays out again; during a task, once it is over. Both show the screen painted last when
  // nothing has moved since it was laid out in this paint box: a start lays out once.
  void FormResize();
  void FormShow();
  // Paints the rows again without a new layout.
  void PaintBox1Paint();
  void ScrollBar1Change(int32_t position);
  void paintbox1MouseDown(int32_t x, int32_t y);
  // A click with Shift marks the rows from the selected one to the one clicked; with Ctrl it
  // marks or unmarks the one clicked. Kopier rad then copies the marked rows under a line of
  // the field names. Any other click or key forgets the marks.
  void paintbox1MouseDownMarking(int32_t x, int32_t y, bool range);
  size_t MarkedRows() const { return marked_rows_.size(); }
  // Scrolls like the scroll bar, three rows a notch; the selection stays.
  void PaintBox1Wheel(int32_t angle_delta);

  // The columns. A press on the right edge of a header cell starts a drag that gives the column
  // the width the mouse reaches, kept for the definition when the button is let go; a double
  // click there fits the column to its longest value among the rows shown. The column bar
  // scrolls the columns past the left edge, one a step.
  bool OnColumnEdge(int32_t x, int32_t y);
  bool DraggingColumn() const { return drag_entry_ >= 0; }
  void PaintBox1MouseDrag(int32_t x, int32_t y);
  void PaintBox1MouseUp();
  void PaintBox1DoubleClick(int32_t x, int32_t y);
  void ColumnBarChange(int32_t first_column);
  const ScrollBarState& ColumnBar() const { return column_bar_; }

  void PressViewKey(ViewKey key);
  // To the file and record the latest followed link was followed from.
  void GoBack();
  // Alt+Right: to where the latest back came from.
  void GoForward();

  // Fil > Oppdater (F5): the file opened again, the selected record kept when it is still
  // there. CheckFileChanged, asked now and then by the shell, offers it in the status line once
  // the file's size or times are no longer those it was opened with.
  void Reload();
  void CheckFileChanged();

  // The File menu. Opening closes the shown database and opens the one named as the command
  // line would; an opened file goes first in the recent list.
  void OpenDatabase(std::string_view given);
  void FileOpen();
  std::vector<Text> RecentFiles() const;
  void OpenRecent(size_t index);
  // Files dropped on the window: the first is opened.
  void DropFiles(const std::vector<Text>& files);
  // The shown list into a file the user names, with a progress that can stop it.
  void ExportList(ExportFormat format);
  // The whole file read as lattisan check reads it; the outcome shown by the shell, whose lines
  // go to the record they name (GoToCheckLine), and which copies or saves the report.
  void CheckDatabase();
  void GoToCheckLine(size_t index);
  Text CheckReport() const;
  void CopyCheckReport();
  void SaveCheckReport();
  // Every record the file still holds, also what no link reaches, into a new database the user
  // names (as lattisan recover writes it), with a progress that can stop it; the new file is
  // offered to be opened.
  void RecoverDatabase();

  // The Edit menu. The selected row as tab-separated UTF-8, each value whole; the value under
  // the mouse.
  void CopyRow();
  void CopyValue();
  // A part of a name or a shown value (UTF-8, as typed), after the selected record in scan
  // order; Next and Previous search the same text again either way.
  void Find(std::string_view typed);
  void FindNext() { FindAgain(FindDirection::kNext); }
  void FindPrevious() { FindAgain(FindDirection::kPrevious); }
  const Text& FindText() const { return find_text_; }

  // The View menu.
  void SetDetailsShown(bool shown);
  // "Vis passord": the user table's passwords as stored; off at every start.
  void SetPasswordsShown(bool shown);
  const RecordDetails& Details() const { return details_; }
  void ZoomIn() { StepTextSize(1); }
  void ZoomOut() { StepTextSize(-1); }
  void ZoomReset();
  int32_t TextSize() const { return text_size_; }

  // The Help menu.
  void ShowKeys();
  void ShowAbout();

  // The mouse over the paint box: tooltips and Kopier verdi read what lies under it; over a
  // cell of the selected row the details pane marks that field's bytes.
  void PaintBox1MouseMove(int32_t x, int32_t y);
  // The field's name and its whole value for a row cell; name, type and width for a header
  // cell, in lines parted by "\n"; empty elsewhere.
  Text ToolTipAt(int32_t x, int32_t y);

  // The names of the lists from the top of the tree down to the shown one, the file's name
  // first when a link led to it; a click on one shows that list with the way down selected.
  const std::vector<Text>& Breadcrumb() const { return crumb_names_; }
  void GoToCrumb(size_t index);
  // Gå til (Ctrl+G): the row or the record typed shown and selected, or why it cannot be.
  void GoTo(std::string_view typed);

  // The current record's position, content kind, file and row, or the answer to a find or a
  // back.
  Text StatusText() const;
  const ScrollBarState& ScrollBar() const { return bar_; }
  // True while an export, a check or a find runs: other events wait or are dropped.
  bool TaskRunning() const { return task_running_; }
  DatabaseFile& Database() { return db_; }
  const DatabaseFile& Database() const { return db_; }
  ViewState& View() { return view_; }

 private:
  // A long task over the file: the cursor is put back afterwards, and a resize meanwhile
  // lays out once it is over.
  class Task {
   public:
    explicit Task(DeskForm& form);
    ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

   private:
    DeskForm& form_;
    int32_t position_;
  };

  // Whether an output the user chose may be written; the reason shown when it may not.
  bool MayWrite(const Text& caption, const Text& chosen);
  // The files no output of the window may replace: the database shown and those a link was
  // followed from.
  std::vector<Text> ShownFiles() const;
  void ProtectShownFiles(NewFile& file) const;
  Canvas& canvas() { return shell_.PaintCanvas(); }
  // The paint box white and empty, with no rows laid out, for a text of the form's own.
  Canvas& ClearedPaintBox();
  void ShowOpenFailure();
  // The window without a database, after a start without one or an open that failed (its
  // text in failure): what to do, and the recent files.
  void ShowStartPage(const Text& failure);
  void StartPageClick(int32_t x, int32_t y);
  // After any event: the paint box, the status line, the breadcrumb and the details shown again.
  void Shown();
  void FitBreadcrumb();
  // The list that holds the record at pos, laid out with it selected.
  void ShowRecord(int32_t pos);
  void NoteFileIdentity();
  void GoToRow(int32_t row);
  void GoToPosition(int32_t pos);
  // A database larger than positions reach is said to be so in a message.
  void TellIfTooLarge();
  // Whether the file shown is newly found to be no database (it does not begin with a root
  // record): then the caller says so in a message; the status line says it while it is shown.
  bool FoundNoDatabase();
  void FindAgain(FindDirection direction);
  // Back or forward through the followed links; none said when there is no step to take.
  using HistoryStep = int32_t (LinkHistory::*)(DatabaseFile&, ViewState&, Canvas&);
  void FollowHistory(HistoryStep step, const Text& none);
  void StepTextSize(int32_t steps);
  void SetTextSize(int32_t pixels);
  // The cell under (x, y): false off the cells. *header for the header row.
  bool CellAt(int32_t x, int32_t y, RowCell* cell, bool* header);
  void MarkFieldUnderMouse();

  // The entry of the header cell whose right edge is at x on the header row, its definition
  // noted as the one whose widths a drag changes; -1 elsewhere.
  // Forgets the marked rows, painting the rows again when some were.
  void ForgetMarks();
  void Mark(int32_t row, int32_t pos);
  void MarkRange(int32_t to_row);
  int32_t ColumnEdgeAt(int32_t x, int32_t y, RowCell* cell);
  // The column bar fitted to the header's columns, and the columns scrolled back when fewer
  // are past the edge than before.
  void FitColumnBar();
  // The width in characters that shows the longest of the entry's texts in the rows shown.
  int32_t FittingWidth(const RowCell& header);
  void SetColumnWidth(int32_t entry, int32_t width);

  // Whether the last vis was made for the paint box, scroll position and record of now.
  bool StillLaidOut();

  // What the last vis laid out for.
  struct LaidOut {
    Rect clip;
    int32_t top_row = 0;
    int32_t record = 0;
    bool valid = false;
  };

  FormShell& shell_;
  LaidOut laid_out_;
  DatabaseFile db_;
  ViewState view_;
  ScrollBarState bar_;
  ScrollBarState column_bar_{0, 0, 1, false};
  std::map<int32_t, int32_t> marked_rows_;  // list row -> record
  std::vector<int32_t> marked_positions_;   // the same records, sorted, for the painter
  SavedColumnWidths widths_;
  int32_t drag_entry_ = -1;  // the column whose edge is dragged
  int32_t drag_left_ = 0;    // its left edge
  Text drag_definition_;     // the definition of the header it is in
  bool drag_moved_ = false;
  Text message_;  // shown in the status line until the next click, key, find or back
  LinkHistory history_;
  int32_t wheel_remainder_ = 0;  // of a wheel that turns in parts of a notch
  bool task_running_ = false;
  bool layout_pending_ = false;  // a resize came while a task ran
  Text find_text_;               // the last text searched, Windows-1252
  Text told_too_large_;          // the database last said to be larger than positions reach
  Text examined_;                // the file last looked at for its root record
  bool no_database_ = false;     // and that it has none
  bool details_shown_ = false;
  RecordDetails details_;
  int32_t text_size_ = kDesignTextSize;
  int32_t mouse_x_ = -1;
  int32_t mouse_y_ = -1;
  int32_t marked_entry_ = -1;  // the field whose bytes the details pane marks
  bool started_empty_ = false;
  bool start_page_shown_ = false;
  Text check_summary_;             // of the last check
  std::vector<Text> check_lines_;  // its problems, as many as are shown
  // The file as it was opened, and the change last offered to read again.
  Text noted_file_;
  FileIdentity noted_identity_;
  FileIdentity offered_identity_;
  Rect open_button_;
  // The breadcrumb: its names, the record each selects (-1: the list shown), and the list and
  // file it was made for.
  std::vector<Text> crumb_names_;
  std::vector<int32_t> crumb_records_;
  int32_t crumb_list_ = -1;
  Text crumb_file_;
  size_t crumb_links_ = 0;
  // The recent files the empty window shows, and the first line each takes, in its pixels.
  std::vector<Text> start_files_;
  int32_t start_line_height_ = 0;
  int32_t start_first_file_line_ = 0;
};

}  // namespace lat

#endif  // LAT_VIEWER_FORM_DESK_FORM_H_

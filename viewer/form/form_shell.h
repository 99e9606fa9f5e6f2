// What the viewer's main window needs of the toolkit around it. A shell (the Qt window, or
// another) implements this, turns its events into calls on DeskForm and draws what the form
// asks for; everything the window does is decided by DeskForm.
//
// A shell's part, event by event (viewer/window/deskunit.cc does it for Qt):
// - creation: build the components, then DeskForm::FormCreate;
// - the paint box resized: fit PaintCanvas's image to it (at the screen's pixel ratio, in the
//   same units as mouse positions), then FormResize; uncovered: FormPaint; shown: FormShow;
// - mouse down, move and wheel over the paint box: paintbox1MouseDown, PaintBox1MouseMove (over
//   a cell of the selected row it marks the field's bytes in the details pane),
//   PaintBox1Wheel; the bar moved by the user: ScrollBar1Change; a tooltip asked for: ToolTipAt;
// - keys: PressViewKey for the list's keys, GoBack for Alt+Left; the menus' entries and their
//   shortcuts call FileOpen, OpenRecent (RecentFiles fills the menu), ExportList,
//   CheckDatabase, RecoverDatabase, CopyRow, CopyValue, Find / FindNext / FindPrevious,
//   SetDetailsShown, ZoomIn / ZoomOut / ZoomReset, ShowKeys, ShowAbout; files dropped: DropFiles;
// - Invalidate: show the image again, nothing more. A progress (StartProgress) keeps the event
//   loop turning while the form runs a task; the form drops events that come meanwhile.
#ifndef LAT_VIEWER_FORM_FORM_SHELL_H_
#define LAT_VIEWER_FORM_FORM_SHELL_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "viewer/canvas.h"
#include "viewer/form/record_details.h"

namespace lat {

// The vertical scroll bar right of the rows, as the form last fitted it.
struct ScrollBarState {
  static constexpr int32_t kDesignMaximum = 100;
  static constexpr int32_t kDesignLargeChange = 10;

  int32_t position = 0;
  int32_t maximum = kDesignMaximum;
  int32_t large_change = kDesignLargeChange;  // the page step
  bool enabled = true;
  bool operator==(const ScrollBarState&) const = default;
};

// A long task the user can stop; the shell shows it after a moment and keeps the window alive
// while it runs. Ends when destroyed.
class FormProgress {
 public:
  virtual ~FormProgress() = default;
  // done of the total given at the start; false once the user asked to stop.
  virtual bool Advance(int64_t done) = 0;
};

// Texts are Windows-1252 unless said otherwise; file names are the system's own.
class FormShell {
 public:
  virtual ~FormShell() = default;

  // The paint box's backing image: what is drawn there stays until drawn over. Its ClipRect is
  // the paint box in the units the form lays out in.
  virtual Canvas& PaintCanvas() = 0;
  // Shows the backing image on the screen again; nothing is laid out or painted.
  virtual void Invalidate() = 0;
  // Fits the bar, without raising its change event.
  virtual void SetScrollBar(const ScrollBarState& state) = 0;
  virtual void SetStatusText(std::string_view text) = 0;
  // The bar under the rows that scrolls the columns sideways, a column a step; shown only while
  // enabled. A shell without it may leave it.
  virtual void SetColumnBar(const ScrollBarState& /*state*/) {}
  // The outcome of Sjekk databasen: a summary and the problems' lines. A shell with a list of
  // its own lets a line's click go to its record (DeskForm::GoToCheckLine) and offers the
  // copy and the save; by default the whole is a message.
  virtual void ShowCheckResults(std::string_view summary, const std::vector<Text>& lines) {
    Text text(summary);
    for (const Text& line : lines) text += "\n" + line;
    ShowMessage("Sjekk databasen", text);
  }
  // The names above the header, each one clickable (DeskForm::GoToCrumb); empty: none. A shell
  // without the line may leave it.
  virtual void SetBreadcrumb(const std::vector<Text>& /*names*/) {}
  // The window's caption and the name of the program in the task bar.
  virtual void SetCaption(std::string_view caption, std::string_view application_title) = 0;
  // The hourglass over the whole screen, or the default cursor again.
  virtual void SetBusy(bool busy) = 0;
  // A modal box with OK.
  virtual void ShowMessage(std::string_view caption, std::string_view text) = 0;
  // A modal box with Yes and No; true for Yes. A shell that cannot ask shows the text and
  // answers No.
  virtual bool Confirm(std::string_view caption, std::string_view text) {
    ShowMessage(caption, text);
    return false;
  }
  virtual void SetClipboardText(std::string_view utf8) = 0;
  // A database file chosen by the user; nothing when cancelled.
  virtual std::optional<Text> AskForDatabase() = 0;
  // A file to write, offered as suggested, whose name ends in "." + extension; nothing when
  // cancelled.
  virtual std::optional<Text> AskForNewFile(std::string_view caption, std::string_view suggested,
                                            std::string_view extension) = 0;
  virtual std::unique_ptr<FormProgress> StartProgress(std::string_view label, int64_t total) = 0;
  // The canvas draws its texts this many pixels high from now on; the form lays out again.
  virtual void SetTextSize(int32_t pixels) = 0;
  // The details pane shows these (only called while the form shows the pane).
  virtual void ShowDetails(const RecordDetails& details) = 0;
  // Marks the bytes of that field of the details shown last in their hex view; nullptr: none.
  // A shell whose pane has no hex view may leave it as it is.
  virtual void MarkDetailField(const DetailField* /*field*/) {}
};

}  // namespace lat

#endif  // LAT_VIEWER_FORM_FORM_SHELL_H_

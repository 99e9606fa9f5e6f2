#include "viewer/form/desk_form.h"

#include <algorithm>

#include "latapi/file_system.h"
#include "latapi/io_errors.h"
#include "latapi/open.h"
#include "ls_reg/platform.h"
#include "viewer/content_kind.h"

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

// The first argument or the default database. A name too long for the engine is not cut here:
// cut, it would name another file, so Open refuses it whole.
Text DatabaseName() {
  const std::vector<Text>& arguments = Arguments();
  return DatabaseFileName(arguments.empty() ? Text("lattisan.pdb") : arguments.front());
}

// The Windows-1252 text of a typed name; false when it holds a character the system's texts
// cannot, since no record can then be named so.
bool SystemText(std::string_view typed, Text* text) {
  const Text whole = W(typed);
  *text = Cut(whole, 255);
  return ToUtf8(whole) == typed;
}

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

Text OpenFailureText(const DatabaseFile& db) {
  Text reason = W("Filen fins ikke");
  if (db.LastError != 0) {
    reason = IoErrorTexts(db.LastError);
    if (reason.empty()) reason = W("feilkode ") + Dec(db.LastError);
  }
  return W("Kan ikke åpne databasen ") + db.FileName + ": " + reason;
}

void DeskForm::FormCreate() {
  const Text name = DatabaseName();
  Open(db_, name);
  shell_.SetCaption("Korvella Lattisan Viewer(" + name + ")", name);
  vis();
}

void DeskForm::vis() {
  BusyCursor busy(shell_);
  if (db_.IsOpen()) {
    LayoutRows(db_, view_, canvas());
    PaintRows(db_, view_, canvas());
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
  view_.TopRow = position;
  PaintBox1Paint();
}

// Without an open database there is nothing to select or move to.
void DeskForm::paintbox1MouseDown(int32_t x, int32_t y) {
  if (!db_.IsOpen()) return;
  message_.clear();
  if (history_.Click(db_, view_, canvas(), x, y) > 0) {
    if (!db_.IsOpen()) ShowOpenFailure();  // a link to a file that cannot be opened
    fixscrollbar();
  }
  Shown();
}

// Within the range of the bar; a disabled bar does not scroll.
void DeskForm::PaintBox1Wheel(int32_t angle_delta) {
  wheel_remainder_ += angle_delta;
  const int32_t notches = wheel_remainder_ / kWheelNotch;
  wheel_remainder_ -= notches * kWheelNotch;
  if (notches == 0 || !bar_.enabled) return;
  const int32_t position = std::clamp(bar_.position - notches * kWheelRows, 0, bar_.maximum);
  if (position != bar_.position) ScrollBar1Change(position);
}

void DeskForm::PressViewKey(ViewKey key) {
  message_.clear();
  const int32_t result = history_.Press(db_, view_, canvas(), key);
  if (result > 0 && !db_.IsOpen()) ShowOpenFailure();
  if (result >= 0) fixscrollbar();
  Shown();
}

// An empty name would find the first record without a header name: nothing is searched.
void DeskForm::FindRecordNamed(std::string_view typed) {
  message_.clear();
  Text text;
  const bool expressible = SystemText(typed, &text);
  if (text.empty()) {
    Shown();
    return;
  }
  if (!expressible || FindRecord(db_, view_, canvas(), text) < 0) {
    message_ = W("Fant ikke «") + text + W("»");
  } else {
    fixscrollbar();
  }
  Shown();
}

void DeskForm::GoBack() {
  message_.clear();
  if (history_.GoBack(db_, view_, canvas()) < 0) {
    message_ = W("Ingen lenke å gå tilbake fra");
  } else {
    if (!db_.IsOpen()) ShowOpenFailure();
    fixscrollbar();
  }
  Shown();
}

Text DeskForm::StatusText() const {
  if (!message_.empty()) return message_;
  if (!db_.IsOpen()) return W("Fil ") + db_.FileName + W(" (ikke åpnet)");
  const PointerRecord& record = db_.Datapointer.Current;
  return W("Posisjon ") + Dec(record.Pos()) + W("   Innhold ") +
         ContentKindName(record.ContentKind()) + W("   Fil ") + db_.FileName;
}

void DeskForm::ShowOpenFailure() {
  view_ = ViewState{};
  Canvas& c = canvas();
  c.SetBrushColor(kWhite);
  c.FillRect(c.ClipRect());
  c.SetFontColor(kBlack);
  c.SetBold(false);
  const int32_t height = c.TextHeight("0");
  c.TextOut(c.TextWidth("0000"), height, OpenFailureText(db_));
}

void DeskForm::Shown() {
  shell_.Invalidate();
  shell_.SetStatusText(StatusText());
}

}  // namespace lat

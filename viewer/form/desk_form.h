// DeskForm: the behaviour of the viewer's main window without a toolkit. It owns the database
// and the view, and decides what each event does to them: layout, paint, the scroll bar, keys,
// find, back and the status line. A FormShell gives it the canvas and shows the result.
#ifndef LAT_VIEWER_FORM_DESK_FORM_H_
#define LAT_VIEWER_FORM_DESK_FORM_H_

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "latapi/database_file.h"
#include "viewer/form/form_shell.h"
#include "viewer/keys.h"
#include "viewer/painter.h"

namespace lat {

// The database a name given by the user means: a name without any point gets ".PDB", or the
// suffix in another case where only such a file exists.
Text DatabaseFileName(std::string_view given);

// "Kan ikke åpne databasen <file>: <reason>" for a database that could not be opened.
Text OpenFailureText(const DatabaseFile& db);

class DeskForm {
 public:
  static constexpr int32_t kWheelRows = 3;     // rows scrolled by one notch of the wheel
  static constexpr int32_t kWheelNotch = 120;  // the wheel's angle delta of one notch

  explicit DeskForm(FormShell& shell) : shell_(shell) {}
  DeskForm(const DeskForm&) = delete;
  DeskForm& operator=(const DeskForm&) = delete;

  // Opens the database named by the first argument and paints the first screen.
  void FormCreate();
  // Lays out and paints everything.
  void vis();
  // Fits the scroll bar to the list.
  void fixscrollbar();

  // The window uncovered or restored: shown again as it was painted, nothing laid out, so the
  // scroll position stays.
  void FormPaint();
  void FormResize() { vis(); }
  void FormShow() { vis(); }
  // Paints the rows again without a new layout.
  void PaintBox1Paint();
  void ScrollBar1Change(int32_t position);
  void paintbox1MouseDown(int32_t x, int32_t y);
  // Scrolls like the scroll bar, three rows a notch; the selection stays.
  void PaintBox1Wheel(int32_t angle_delta);

  void PressViewKey(ViewKey key);
  // The list holding the first record of that name (UTF-8, as typed), or "Fant ikke «name»"
  // in the status line.
  void FindRecordNamed(std::string_view typed);
  // To the file and record the latest followed link was followed from.
  void GoBack();

  // The current record's position, content kind and file, or the answer to a find or a back.
  Text StatusText() const;
  const ScrollBarState& ScrollBar() const { return bar_; }
  DatabaseFile& Database() { return db_; }
  const DatabaseFile& Database() const { return db_; }
  ViewState& View() { return view_; }

 private:
  Canvas& canvas() { return shell_.PaintCanvas(); }
  void ShowOpenFailure();
  // After any event: the paint box and the status line shown again.
  void Shown();

  FormShell& shell_;
  DatabaseFile db_;
  ViewState view_;
  ScrollBarState bar_;
  Text message_;  // shown in the status line until the next click, key, find or back
  LinkHistory history_;
  int32_t wheel_remainder_ = 0;  // of a wheel that turns in parts of a notch
};

}  // namespace lat

#endif  // LAT_VIEWER_FORM_DESK_FORM_H_

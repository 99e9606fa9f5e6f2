// DeskWindow: the viewer's main window in Win32, a shell around DeskForm as the Qt window is.
// The paint box shows the form's rows from a DIB section, the scroll bar sits in the
// right-hand panel, the status line below them and the details pane to their right; the menu
// bar is the window's own. Every event goes to the form; the form decides what it does.
#ifndef LAT_VIEWER_WIN32_DESK_WINDOW_H_
#define LAT_VIEWER_WIN32_DESK_WINDOW_H_

#include "viewer/win32/system.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/form/desk_form.h"
#include "viewer/form/form_shell.h"
#include "viewer/win32/gdi_canvas.h"

namespace lat {

// The design-time layout: the client area 527 x 472 at (307, 153), of which the panel with the
// scroll bar takes the right 13 pixels (the bar is 16 wide; the panel clips it). Pixels of
// 96 DPI: on a screen of another the window scales them.
inline constexpr int kFormLeft = 307;
inline constexpr int kFormTop = 153;
inline constexpr int kClientWidth = 527;
inline constexpr int kClientHeight = 472;
inline constexpr int kPanelWidth = 13;
inline constexpr int kScrollBarWidth = 16;
inline constexpr int kStatusHeight = 18;  // below the design-time area
inline constexpr int kDetailsWidth = 420;

class DeskWindow : private FormShell {
 public:
  // Creates the window and its components, hidden, and runs FormCreate; when the system makes
  // no window (no display), handle() is null and nothing else is done. interactive: messages
  // are boxes on the screen and the status line is shown; otherwise (a snapshot) messages go
  // to standard error and the window keeps exactly its design-time client area.
  explicit DeskWindow(bool interactive);
  ~DeskWindow() override;
  DeskWindow(const DeskWindow&) = delete;
  DeskWindow& operator=(const DeskWindow&) = delete;

  // Shows the window and runs its message loop until it is closed.
  void Run(int show);
  // The form's first screen without a screen: as shown, clicks applied.
  void ShowHidden();
  void Click(int32_t x, int32_t y);
  // The client area's picture, the paint box's rows and the panel as they are, as PNG through
  // the CRT descriptor fd.
  bool WriteSnapshot(int fd);

  HWND handle() const { return window_; }
  DeskForm& Form() { return form_; }

 private:
  // FormShell
  Canvas& PaintCanvas() override { return canvas_; }
  void Invalidate() override;
  void SetScrollBar(const ScrollBarState& state) override;
  void SetStatusText(std::string_view text) override;
  void SetCaption(std::string_view caption, std::string_view application_title) override;
  void SetBusy(bool busy) override;
  void ShowMessage(std::string_view caption, std::string_view text) override;
  bool Confirm(std::string_view caption, std::string_view text) override;
  void SetClipboardText(std::string_view utf8) override;
  std::optional<Text> AskForDatabase() override;
  std::optional<Text> AskForNewFile(std::string_view caption, std::string_view suggested,
                                    std::string_view extension) override;
  std::unique_ptr<FormProgress> StartProgress(std::string_view label, int64_t total) override;
  void SetTextSize(int32_t pixels) override;
  void ShowDetails(const RecordDetails& details) override;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK PaintBoxProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK FindEditProc(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);
  LRESULT OnPaintBox(HWND box, UINT message, WPARAM w, LPARAM l);

  // A length of the design-time layout, made for the screen's DPI.
  int Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }
  void UseDpi(int dpi, const RECT* suggested);
  void CreateMenus();
  void FillRecentMenu();
  void OnCommand(int id);
  bool OnKey(WPARAM key, bool alt);
  void OnScroll(int request);
  void OnDropFiles(HDROP drop);
  // The paint box, the panel, the details pane and the status line share the client area.
  void AlignComponents();
  void ShowDetailsPane(bool shown);
  // The tooltip of the paint box: the form's text for what lies under the mouse.
  void CreateToolTip();
  void OnMouseMove(int32_t x, int32_t y);
  // Kopier rad and Kopier verdi at a point of the screen; (-1, -1): opened from the keyboard.
  void ShowCellMenu(int screen_x, int screen_y);
  // The input over the foot of the paint box, for a name to find or, go_to, a row or a position
  // to go to.
  void OpenFind(bool go_to = false);
  void CloseFind(bool find);

  GdiCanvas canvas_;
  DeskForm form_;
  bool interactive_;
  HWND window_ = nullptr;
  HWND paint_box_ = nullptr;
  HWND panel_ = nullptr;
  HWND scroll_bar_ = nullptr;
  HWND status_ = nullptr;
  HWND details_ = nullptr;
  HWND find_edit_ = nullptr;
  bool find_edit_goes_to_ = false;
  HWND tooltip_ = nullptr;
  std::wstring tip_;  // the text the tooltip shows, or is about to
  int32_t mouse_x_ = -1;
  int32_t mouse_y_ = -1;
  WNDPROC edit_proc_ = nullptr;
  HMENU menu_ = nullptr;
  HMENU recent_menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HFONT ui_font_ = nullptr;
  HFONT fixed_font_ = nullptr;
  ScrollBarState bar_;
  int dpi_ = 96;
  int busy_ = 0;
  bool details_shown_ = false;
};

}  // namespace lat

#endif  // LAT_VIEWER_WIN32_DESK_WINDOW_H_

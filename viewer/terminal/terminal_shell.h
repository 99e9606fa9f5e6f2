// TerminalShell: the viewer's main window on a terminal, a third shell of DeskForm beside the
// Qt and the Win32 windows. The paint box is a CellCanvas of the screen's lines above the
// status line; the details pane is a panel below the list; messages, the keys and the menu
// are boxes over the list; find and file names are asked for in the status line. Every event
// goes to the form, which decides what it does.
#ifndef LAT_VIEWER_TERMINAL_TERMINAL_SHELL_H_
#define LAT_VIEWER_TERMINAL_TERMINAL_SHELL_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/form/desk_form.h"
#include "viewer/form/form_shell.h"
#include "viewer/terminal/cell_canvas.h"
#include "viewer/terminal/screen.h"

namespace lat {

// The terminal's keys besides the list's (kListKeysHelp), shown by "?".
extern const std::string_view kTerminalKeysHelp;

class TerminalShell : private FormShell {
 public:
  // The screen is taken only by Run: the form may open its database before.
  explicit TerminalShell(Screen& screen) : screen_(screen), form_(*this) {}

  DeskForm& Form() { return form_; }

  // Shows the form's first screen and turns the terminal's events into the form's until q,
  // Esc or a signal that ends the program; returns that signal, or 0.
  int Run();

  // During a task: the input that came meanwhile, false once the user or a signal asked to
  // stop; the progress line shown when there is one.
  bool KeepRunning(const std::wstring& progress_line);
  void EndProgress();

 private:
  // FormShell
  Canvas& PaintCanvas() override { return canvas_; }
  void Invalidate() override {}
  void SetScrollBar(const ScrollBarState&) override {}
  void SetStatusText(std::string_view text) override { status_ = text; }
  void SetCaption(std::string_view, std::string_view) override {}
  void SetBusy(bool) override {}
  void ShowMessage(std::string_view caption, std::string_view text) override;
  void SetClipboardText(std::string_view) override {}
  std::optional<Text> AskForDatabase() override { return std::nullopt; }
  std::optional<Text> AskForNewFile(std::string_view caption, std::string_view suggested,
                                    std::string_view extension) override;
  std::unique_ptr<FormProgress> StartProgress(std::string_view label, int64_t total) override;
  void SetTextSize(int32_t) override {}
  void ShowDetails(const RecordDetails& details) override;

  // An event of the loop; false ends the run.
  bool Handle(const Input& input);
  bool OnKey(int key, bool alt);
  bool OnChar(wchar_t ch, bool alt);
  // The canvas fitted to the screen, above the status line and the panel.
  void FitCanvas();
  void OnResize();
  // What changed of the list, then the panel and the status line, reach the terminal.
  void Present();
  void DrawCanvasLine(int32_t y);
  void DrawPanel();
  void DrawStatus();
  // A box over the list with these lines, scrolled by the arrows; the input that closed it.
  Input ShowBox(std::string_view caption, const std::vector<Text>& lines);
  // A line typed in the status line after the label; nothing when Esc or a signal ended it.
  std::optional<std::wstring> Ask(std::string_view label, std::wstring typed);
  void OpenFind();
  void OpenMenu();
  void ShowKeys();
  void ToggleDetails();
  void ScrollPanel(int32_t lines);

  Screen& screen_;
  CellCanvas canvas_;
  DeskForm form_;
  Text status_;
  std::wstring progress_line_;  // shown instead of the status while a task runs
  bool details_shown_ = false;
  std::vector<Text> details_;
  int32_t details_top_ = 0;  // the first line of the details the panel shows
};

}  // namespace lat

#endif  // LAT_VIEWER_TERMINAL_TERMINAL_SHELL_H_

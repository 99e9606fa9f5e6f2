// Screen: the terminal taken whole for lattisan browse and always given back. It runs curses in
// the alternate screen; the signals that end, stop or resize the program become input of the
// loop, so that they are handled between two events; a crash restores the modes before the
// process ends. Texts of the system are shown as the terminal's locale can write them.
#ifndef LAT_VIEWER_TERMINAL_SCREEN_H_
#define LAT_VIEWER_TERMINAL_SCREEN_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/terminal/cell_canvas.h"

namespace lat {

// One event of the terminal.
struct Input {
  enum Kind : uint8_t {
    kNone,   // nothing came within the time given
    kKey,    // a key of curses (key), Alt held when alt
    kChar,   // a typed character (ch), Alt held when alt
    kClick,  // a mouse button pressed at (x, y)
    kWheelUp,
    kWheelDown,
    kResize,  // the terminal has another size: lay out again
    kRedraw,  // the program was continued: everything drawn again
    kQuit,    // a signal asked the program to end (quit_signal)
  };
  Kind kind = kNone;
  int key = 0;
  wchar_t ch = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool alt = false;
};

// The wide characters a terminal shows for the 256 bytes of Windows-1252, each one cell wide:
// a control byte, and a character the locale cannot write, as '?'. utf8: the locale writes
// UTF-8 (everything but controls is shown); otherwise each character is tried.
std::array<wchar_t, 256> ShownCharacters(bool utf8);

// UTF-8 of wide characters as typed (the locale's decoding of the keys).
std::string TypedUtf8(std::wstring_view typed);

class Screen {
 public:
  Screen() = default;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  ~Screen() { Stop(); }

  // Takes the terminal; false, with the reason in *why, when standard input and output are no
  // terminal or one that cannot place its cursor. The screen is untouched then.
  bool Start(std::string* why);
  // Gives the terminal back as it was; again is harmless.
  void Stop();

  int32_t Lines() const;
  int32_t Columns() const;

  // The next event, waiting at most timeout_ms (-1: until there is one).
  Input Next(int timeout_ms);
  // The signal that asked the program to end, 0 for none.
  static int QuitSignal();

  // The shown form of a system text (Windows-1252) and of a byte of it.
  std::wstring Shown(std::string_view cp1252) const;
  wchar_t Shown(unsigned char byte) const { return shown_[byte]; }

  // Sets what the next texts are written in: a cell's look, or the status line's.
  void UseLook(const CellLook& look);
  void UseStatusLook();
  void UsePlainLook();
  // Text at (x, y), cut at the right edge.
  void Write(int32_t x, int32_t y, std::wstring_view text);
  // Blanks from (x, y) to the end of the line, in the look in use.
  void ClearToEnd(int32_t x, int32_t y);
  // The cursor shown at (x, y), or hidden.
  void ShowCursor(int32_t x, int32_t y);
  void HideCursor();
  // What was written reaches the terminal: only the cells that changed.
  void Update();
  // Everything written again on the next Update (after a stop, or Ctrl+L).
  void RedrawAll();

 private:
  // Leaves the terminal to the shell until the program is continued.
  void Suspend();
  void Resume();
  // The terminal's size of now given to curses.
  void TakeSize();
  short ColourOf(Color c, bool back) const;

  bool started_ = false;
  bool colours_ = false;
  bool default_colours_ = false;
  bool mouse_ = false;
  int alt_left_ = 0;  // the key code of Alt+Left, when the terminal has one
  int idle_reads_ = 0;
  std::array<wchar_t, 256> shown_{};
  std::array<short, 64> pairs_{};  // by ink and background index; 0: not made yet
  short next_pair_ = 1;
};

}  // namespace lat

#endif  // LAT_VIEWER_TERMINAL_SCREEN_H_

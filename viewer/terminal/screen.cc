#include "viewer/terminal/screen.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "common/text.h"
#include "data/output_text.h"

#undef lines  // term.h's names of capabilities
#undef columns

namespace lat {
namespace {

// Set by the handlers, read by the loop.
volatile sig_atomic_t quit_signal = 0;
volatile sig_atomic_t stop_asked = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;
// A byte from each handler, so that a signal between the loop's look at the flags and its
// wait for input ends that wait too.
int wake_pipe[2] = {-1, -1};

// What a crash writes to give the terminal back: it cannot call curses.
char restore_bytes[256];
size_t restore_size = 0;
struct termios saved_modes;
bool have_saved_modes = false;
volatile sig_atomic_t screen_taken = 0;
SCREEN* curses_screen = nullptr;

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
// A read that finds nothing this many times over, on input said to be ready, is a terminal gone.
constexpr int kIdleReadsOfHangUp = 64;

void Wake() {
  if (wake_pipe[1] < 0) return;
  const int saved = errno;
  ssize_t ignored = write(wake_pipe[1], "", 1);  // a full pipe is a wake already waiting
  (void)ignored;
  errno = saved;
}

void OnQuit(int signal) {
  quit_signal = signal;
  Wake();
}
void OnStop(int) {
  stop_asked = 1;
  Wake();
}
void OnContinue(int) {
  continued = 1;
  Wake();
}
void OnResize(int) {
  resized = 1;
  Wake();
}

void OpenWakePipe() {
  if (wake_pipe[0] >= 0 || pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) == 0) return;
  wake_pipe[0] = wake_pipe[1] = -1;  // without it a wait ends at the next input only
}

void CloseWakePipe() {
  for (int& fd : wake_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void DrainWakePipe() {
  char bytes[64];
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

void OnCrash(int signal) {
  if (screen_taken) {
    ssize_t ignored = write(STDOUT_FILENO, restore_bytes, restore_size);
    (void)ignored;
    if (have_saved_modes) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// Without SA_RESTART, so that a wait for input ends at once.
void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void InstallHandlers() {
  OpenWakePipe();
  for (int signal : kQuitSignals) Handle(signal, OnQuit);
  for (int signal : kFatalSignals) Handle(signal, OnCrash);
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  Handle(SIGWINCH, OnResize);
  // A file-size limit that a file written from the menu meets is a failed write to report,
  // not an end that leaves the terminal in the program's modes.
  ::signal(SIGXFSZ, SIG_IGN);
}

void RemoveHandlers() {
  for (int signal : kQuitSignals) ::signal(signal, SIG_DFL);
  for (int signal : kFatalSignals) ::signal(signal, SIG_DFL);
  for (int signal : {SIGTSTP, SIGCONT, SIGWINCH, SIGXFSZ}) ::signal(signal, SIG_DFL);
  CloseWakePipe();
}

// A capability's string, empty when the terminal has none.
std::string_view Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

void AddRestore(std::string_view bytes) {
  if (restore_size + bytes.size() > sizeof restore_bytes) return;
  std::memcpy(restore_bytes + restore_size, bytes.data(), bytes.size());
  restore_size += bytes.size();
}

// The one code point of a UTF-8 character.
wchar_t CodePoint(std::string_view utf8) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (utf8.size() == 1) return static_cast<wchar_t>(byte(0));
  if (utf8.size() == 2) return static_cast<wchar_t>((byte(0) & 0x1f) << 6 | (byte(1) & 0x3f));
  return static_cast<wchar_t>((byte(0) & 0x0f) << 12 | (byte(1) & 0x3f) << 6 | (byte(2) & 0x3f));
}

enum Palette : short { kDefault, kWhiteIndex, kNavyIndex, kRedIndex, kYellowIndex, kGreyIndex };

short IndexOf(Color c) {
  if (c == kWhite) return kWhiteIndex;
  if (c == kNavy) return kNavyIndex;
  if (c == kRed) return kRedIndex;
  if (c == kYellow) return kYellowIndex;
  if (c == kGrey) return kGreyIndex;
  return kDefault;
}

}  // namespace

std::array<wchar_t, 256> ShownCharacters(bool utf8) {
  std::array<wchar_t, 256> shown{};
  for (int b = 0; b < 256; ++b) {
    const wchar_t c = CodePoint(ToUtf8(std::string(1, static_cast<char>(b)), true));
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const bool writable =
        c < 0x80 || utf8 || std::wcrtomb(bytes, c, &state) != static_cast<size_t>(-1);
    const bool control = c < 0x20 || (c >= 0x7f && c < 0xa0);
    shown[static_cast<size_t>(b)] = control || !writable ? L'?' : c;  // each one cell wide
  }
  return shown;
}

std::string TypedUtf8(std::wstring_view typed) {
  std::string utf8;
  for (const wchar_t wc : typed) {
    const auto c = static_cast<uint32_t>(wc);
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xc0 | c >> 6);
      utf8 += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xe0 | c >> 12);
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3f));
      utf8 += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x110000) {
      utf8 += static_cast<char>(0xf0 | c >> 18);
      utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3f));
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3f));
      utf8 += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return utf8;
}

bool Screen::Start(std::string* why) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *why = "standard inn og ut er ikke en terminal (bruk lattisan show)";
    return false;
  }
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  shown_ = ShownCharacters(utf8);
  // The setup reads the terminal's description alone; nothing is written yet.
  int error = 0;
  const char* term_variable = std::getenv("TERM");
  const std::string term = lat::Shown(FromPlatform(term_variable ? term_variable : ""));
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    *why = "terminaltypen er ukjent (TERM=" + term + ")";
    return false;
  }
  const bool addressable = !Capability("cup").empty();
  del_curterm(cur_term);
  if (!addressable) {
    *why = "terminalen kan ikke flytte markøren (TERM=" + term + "); bruk lattisan show";
    return false;
  }
  have_saved_modes = tcgetattr(STDIN_FILENO, &saved_modes) == 0;
  InstallHandlers();  // before curses, which then leaves the signals to these
  curses_screen = newterm(nullptr, stdout, stdin);
  if (curses_screen == nullptr) {
    RemoveHandlers();
    *why = "terminalen kan ikke tas i bruk";
    return false;
  }
  started_ = true;
  cbreak();  // Ctrl+C and Ctrl+Z stay signals
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  curs_set(0);
  const char* no_colour = std::getenv("NO_COLOR");
  colours_ = has_colors() && (no_colour == nullptr || *no_colour == '\0');
  if (colours_) {
    start_color();
    default_colours_ = use_default_colors() == OK;
  }
  mouse_ = mousemask(BUTTON1_PRESSED | BUTTON2_PRESSED | BUTTON3_PRESSED | BUTTON4_PRESSED |
                         BUTTON5_PRESSED,
                     nullptr) != 0;
  mouseinterval(0);
  const std::string_view alt_left = Capability("kLFT3");
  if (!alt_left.empty()) alt_left_ = key_defined(std::string(alt_left).c_str());
  restore_size = 0;
  AddRestore(Capability("sgr0"));
  AddRestore(Capability("cnorm"));
  AddRestore(Capability("rmkx"));
  if (mouse_) AddRestore("\033[?1000l\033[?1002l\033[?1006l");
  AddRestore(Capability("rmcup"));
  screen_taken = 1;
  return true;
}

void Screen::Stop() {
  if (!started_) return;
  started_ = false;
  screen_taken = 0;
  endwin();
  delscreen(curses_screen);
  curses_screen = nullptr;
  RemoveHandlers();
}

int32_t Screen::Lines() const {
  return LINES;
}

int32_t Screen::Columns() const {
  return COLS;
}

int Screen::QuitSignal() {
  return quit_signal;
}

void Screen::Suspend() {
  endwin();
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stopped here until continued
  Handle(SIGTSTP, OnStop);
  Resume();
}

// The shell may have set its own modes meanwhile, and the size may be another.
void Screen::Resume() {
  continued = 0;
  endwin();
  TakeSize();
  RedrawAll();
  doupdate();
  if (mouse_) {
    mousemask(
        BUTTON1_PRESSED | BUTTON2_PRESSED | BUTTON3_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED,
        nullptr);
  }
}

void Screen::TakeSize() {
  resized = 0;
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  // The terminal kept what it could of the old screen, not what curses thinks it shows.
  RedrawAll();
}

Input Screen::Next(int timeout_ms) {
  for (;;) {
    Input input;
    if (quit_signal) {
      input.kind = Input::kQuit;
      return input;
    }
    if (stop_asked) {
      stop_asked = 0;
      Suspend();
      input.kind = Input::kResize;
      return input;
    }
    if (continued) {
      Resume();
      input.kind = Input::kResize;
      return input;
    }
    if (resized) {
      TakeSize();
      input.kind = Input::kResize;
      return input;
    }
    wint_t c = 0;
    const int got = wget_wch(stdscr, &c);
    if (got != ERR) {
      idle_reads_ = 0;
      if (got == KEY_CODE_YES && c == KEY_MOUSE) {
        MEVENT event{};
        if (getmouse(&event) != OK) continue;
        input.x = event.x;
        input.y = event.y;
        input.kind = event.bstate & BUTTON4_PRESSED   ? Input::kWheelUp
                     : event.bstate & BUTTON5_PRESSED ? Input::kWheelDown
                                                      : Input::kClick;
        return input;
      }
      if (got == KEY_CODE_YES && c == KEY_RESIZE) continue;  // taken from the signal
      if (got == OK && c == 27) {
        // Escape alone, or Alt with the key that follows at once.
        wint_t next = 0;
        const int more = wget_wch(stdscr, &next);
        if (more == ERR) {
          input.kind = Input::kChar;
          input.ch = 27;
          return input;
        }
        input.alt = true;
        c = next;
        if (more == KEY_CODE_YES) {
          input.kind = Input::kKey;
          input.key = static_cast<int>(c);
          return input;
        }
        input.kind = Input::kChar;
        input.ch = static_cast<wchar_t>(c);
        return input;
      }
      if (got == KEY_CODE_YES) {
        input.kind = Input::kKey;
        input.key = static_cast<int>(c);
        if (alt_left_ != 0 && input.key == alt_left_) {
          input.key = KEY_LEFT;
          input.alt = true;
        }
        return input;
      }
      input.kind = Input::kChar;
      input.ch = static_cast<wchar_t>(c);
      return input;
    }
    if (timeout_ms == 0) return input;
    pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    const int n = poll(ready, wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
    if (n == 0) return input;
    if (n < 0) continue;  // a signal: seen at the top
    if (ready[1].revents != 0) {
      DrainWakePipe();
      continue;  // a signal: seen at the top
    }
    if ((ready[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 ||
        ++idle_reads_ > kIdleReadsOfHangUp) {
      quit_signal = SIGHUP;  // the terminal is gone
    }
  }
}

std::wstring Screen::Shown(std::string_view cp1252) const {
  std::wstring shown;
  shown.reserve(cp1252.size());
  for (const char c : cp1252) shown += shown_[static_cast<unsigned char>(c)];
  return shown;
}

short Screen::ColourOf(Color c, bool back) const {
  switch (IndexOf(c)) {
    case kWhiteIndex:
      return back ? (default_colours_ ? -1 : COLOR_WHITE) : COLOR_WHITE;
    case kNavyIndex:
      return COLOR_BLUE;
    case kRedIndex:
      return COLOR_RED;
    case kYellowIndex:
      return COLOR_YELLOW;
    case kGreyIndex:
      return COLORS >= 256 ? 244 : COLORS >= 16 ? 8 : COLOR_BLACK;
    default:
      return back || !default_colours_ ? COLOR_BLACK : -1;
  }
}

void Screen::UseLook(const CellLook& look) {
  attr_t attributes = look.bold ? A_BOLD : A_NORMAL;
  if (!colours_) {
    // Without colours the header and the selection stand out reversed.
    if (look.back == kGrey || look.back == kYellow) attributes |= A_REVERSE;
    attr_set(attributes, 0, nullptr);
    return;
  }
  const short back_index = IndexOf(look.back);
  // Black on the rows is the terminal's own text colour; a disc on its own colour is black.
  Color ink = look.ink == look.back ? kBlack : look.ink;
  const short ink_index = IndexOf(ink);
  const size_t slot = static_cast<size_t>(ink_index * 8 + back_index);
  if (pairs_[slot] == 0 && next_pair_ < COLOR_PAIRS) {
    const bool on_rows = look.back == kWhite;
    const short fg = ink == kBlack && !on_rows ? COLOR_BLACK : ColourOf(ink, false);
    init_pair(next_pair_, fg, ColourOf(look.back, true));
    pairs_[slot] = next_pair_++;
  }
  attr_set(attributes, pairs_[slot], nullptr);
}

void Screen::UseStatusLook() {
  attr_set(A_REVERSE, 0, nullptr);
}

void Screen::UsePlainLook() {
  attr_set(A_NORMAL, 0, nullptr);
}

void Screen::Write(int32_t x, int32_t y, std::wstring_view text) {
  if (y < 0 || y >= LINES || x < 0 || x >= COLS) return;
  const size_t room = static_cast<size_t>(COLS - x);
  mvaddnwstr(y, x, text.data(), static_cast<int>(std::min(room, text.size())));
}

void Screen::ClearToEnd(int32_t x, int32_t y) {
  if (y < 0 || y >= LINES || x >= COLS) return;
  const std::wstring blanks(static_cast<size_t>(COLS - std::max(x, 0)), L' ');
  Write(std::max(x, 0), y, blanks);
}

void Screen::ShowCursor(int32_t x, int32_t y) {
  move(y, x);
  curs_set(1);
}

void Screen::HideCursor() {
  curs_set(0);
}

void Screen::Update() {
  refresh();
}

void Screen::RedrawAll() {
  clearok(curscr, TRUE);
}

}  // namespace lat

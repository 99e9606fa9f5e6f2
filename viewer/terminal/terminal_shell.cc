#include "viewer/terminal/terminal_shell.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include <algorithm>
#include <chrono>

#include "common/text.h"
#include "latapi/database_file.h"

namespace lat {

const std::string_view kTerminalKeysHelp =
    "/: finn (navn og viste verdier), n: finn neste, N: finn forrige\n"
    "d: detaljene om posten, feltene og bytene; Shift+Opp og Shift+Ned blar i dem\n"
    "m: meny (eksporter listen, sjekk databasen)\n"
    "q, Esc: avslutt\n\n"
    "Et klikk velger en rad, hjulet ruller listen. I margen står < foran en post med "
    "foreldreliste, > foran en med underliste og @ foran en lenke til en annen database; * "
    "merker den valgte raden. Klikk på < eller > (eller @) går dit.";

namespace {

using Clock = std::chrono::steady_clock;

// A progress shows itself after this long; input is looked at this often meanwhile.
constexpr auto kProgressDelay = std::chrono::milliseconds(500);
constexpr auto kInputEvery = std::chrono::milliseconds(30);
constexpr wchar_t kEscape = 27;

struct KeyOfView {
  int key;
  ViewKey view_key;
};

constexpr KeyOfView kViewKeys[] = {
    {KEY_UP, ViewKey::kUp},        {KEY_DOWN, ViewKey::kDown},
    {KEY_PPAGE, ViewKey::kPageUp}, {KEY_NPAGE, ViewKey::kPageDown},
    {KEY_HOME, ViewKey::kHome},    {KEY_END, ViewKey::kEnd},
    {KEY_RIGHT, ViewKey::kRight},  {KEY_LEFT, ViewKey::kLeft},
    {KEY_ENTER, ViewKey::kEnter},  {KEY_BACKSPACE, ViewKey::kBackspace},
};

// The lines of a text, each broken at blanks to at most width characters.
std::vector<Text> Wrapped(std::string_view text, size_t width) {
  std::vector<Text> lines;
  width = std::max<size_t>(width, 1);
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    do {
      size_t cut = line.size() <= width ? line.size() : line.rfind(' ', width);
      if (cut == std::string_view::npos || cut == 0) cut = std::min(width, line.size());
      lines.emplace_back(line.substr(0, cut));
      line.remove_prefix(cut);
      if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    } while (!line.empty());
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// "Navn   Kari  (Tekst (16))": names in one column.
void AddFields(const std::vector<DetailField>& fields, std::vector<Text>* lines) {
  size_t width = 0;
  for (const DetailField& field : fields) width = std::max(width, field.name.size());
  for (const DetailField& field : fields) {
    Text name = field.name;
    name.resize(width, ' ');
    lines->push_back("  " + name + "  " + field.value + "  (" + field.type + ")");
  }
}

void AddLines(std::string_view text, std::vector<Text>* lines) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines->emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Shows its label and share in the status line once the task has run a moment; Esc stops it.
class TerminalProgress : public FormProgress {
 public:
  TerminalProgress(TerminalShell& shell, std::wstring label, int64_t total)
      : shell_(shell), label_(std::move(label)), total_(std::max<int64_t>(total, 1)) {}
  ~TerminalProgress() override { shell_.EndProgress(); }

  bool Advance(int64_t done) override {
    const Clock::time_point now = Clock::now();
    if (now - looked_ < kInputEvery) return true;
    looked_ = now;
    std::wstring line;
    if (now - started_ >= kProgressDelay) {
      const int64_t percent = std::clamp<int64_t>(done * 100 / total_, 0, 99);
      line = label_ + L" " + std::to_wstring(percent) + L" % (Esc avbryter)";
    }
    return shell_.KeepRunning(line);
  }

 private:
  TerminalShell& shell_;
  std::wstring label_;
  int64_t total_;
  Clock::time_point started_ = Clock::now();
  Clock::time_point looked_ = started_;
};

}  // namespace

int TerminalShell::Run() {
  FitCanvas();
  form_.FormShow();
  for (;;) {
    Input input = screen_.Next(0);
    if (input.kind == Input::kNone) {
      Present();  // once every event that came has been handled
      input = screen_.Next(-1);
    }
    if (input.kind != Input::kNone && !Handle(input)) break;
  }
  return Screen::QuitSignal();
}

bool TerminalShell::Handle(const Input& input) {
  switch (input.kind) {
    case Input::kNone:
      return true;
    case Input::kQuit:
      return false;
    case Input::kResize:
      OnResize();
      return true;
    case Input::kRedraw:
      screen_.RedrawAll();
      canvas_.MarkAllChanged();
      return true;
    case Input::kClick:
      if (input.y < canvas_.LineCount()) form_.paintbox1MouseDown(input.x, input.y);
      return true;
    case Input::kWheelUp:
      form_.PaintBox1Wheel(DeskForm::kWheelNotch);
      return true;
    case Input::kWheelDown:
      form_.PaintBox1Wheel(-DeskForm::kWheelNotch);
      return true;
    case Input::kKey:
      return OnKey(input.key, input.alt);
    case Input::kChar:
      return OnChar(input.ch, input.alt);
  }
  return true;
}

bool TerminalShell::OnKey(int key, bool alt) {
  if (alt) {
    if (key == KEY_LEFT) form_.GoBack();
    return true;
  }
  if (key == KEY_SR || key == KEY_SF) {
    ScrollPanel(key == KEY_SR ? -1 : 1);
    return true;
  }
  if (key == KEY_F(1)) {
    ShowKeys();
    return true;
  }
  for (const KeyOfView& entry : kViewKeys) {
    if (entry.key == key) form_.PressViewKey(entry.view_key);
  }
  return true;
}

bool TerminalShell::OnChar(wchar_t ch, bool alt) {
  if (alt) return true;
  switch (ch) {
    case kEscape:
    case L'q':
      return false;
    case L'\r':
    case L'\n':
      form_.PressViewKey(ViewKey::kEnter);
      break;
    case 127:
    case 8:
      form_.PressViewKey(ViewKey::kBackspace);
      break;
    case L'/':
      OpenFind();
      break;
    case L'n':
      if (form_.FindText().empty()) {
        OpenFind();
      } else {
        form_.FindNext();
      }
      break;
    case L'N':
      form_.FindPrevious();
      break;
    case L'?':
      ShowKeys();
      break;
    case L'd':
      ToggleDetails();
      break;
    case L'm':
      OpenMenu();
      break;
    case 12:  // Ctrl+L
      screen_.RedrawAll();
      canvas_.MarkAllChanged();
      break;
    default:
      break;
  }
  return true;
}

void TerminalShell::FitCanvas() {
  const int32_t lines = std::max(screen_.Lines() - 1, 0);
  const int32_t panel = details_shown_ ? lines / 2 : 0;
  if (canvas_.LineCount() != lines - panel || canvas_.Width() != screen_.Columns()) {
    canvas_.Resize(lines - panel, screen_.Columns());
  }
}

void TerminalShell::OnResize() {
  FitCanvas();
  canvas_.MarkAllChanged();
  form_.FormResize();
}

void TerminalShell::Present() {
  for (const int32_t y : canvas_.TakeChangedLines()) DrawCanvasLine(y);
  DrawPanel();
  DrawStatus();
  screen_.Update();
}

// Runs of cells of one look, written at once.
void TerminalShell::DrawCanvasLine(int32_t y) {
  const std::string_view line = canvas_.Line(y);
  std::wstring run;
  int32_t run_start = 0;
  CellLook look = canvas_.Look(0, y);
  for (int32_t x = 0; x <= canvas_.Width(); ++x) {
    const bool end = x == canvas_.Width();
    if (end || !(canvas_.Look(x, y) == look)) {
      screen_.UseLook(look);
      screen_.Write(run_start, y, run);
      if (end) break;
      run.clear();
      run_start = x;
      look = canvas_.Look(x, y);
    }
    const size_t at = static_cast<size_t>(x);
    run += at < line.size() ? screen_.Shown(static_cast<unsigned char>(line[at])) : L' ';
  }
}

void TerminalShell::DrawPanel() {
  if (!details_shown_) return;
  const int32_t top = canvas_.LineCount();
  const int32_t bottom = screen_.Lines() - 1;
  screen_.UseStatusLook();
  screen_.Write(0, top, screen_.Shown(W(" Detaljer (d lukker, Shift+Opp/Ned blar)")));
  screen_.ClearToEnd(static_cast<int32_t>(40), top);
  screen_.UsePlainLook();
  for (int32_t y = top + 1; y < bottom; ++y) {
    const size_t at = static_cast<size_t>(details_top_ + y - top - 1);
    const std::wstring text = at < details_.size() ? screen_.Shown(details_[at]) : L"";
    screen_.Write(0, y, text);
    screen_.ClearToEnd(static_cast<int32_t>(text.size()), y);
  }
}

// The form's status, and where the selected row stands in the list.
void TerminalShell::DrawStatus() {
  const int32_t y = screen_.Lines() - 1;
  std::wstring left = progress_line_;
  if (left.empty()) left = L" " + screen_.Shown(status_);
  const ViewState& view = form_.View();
  std::wstring right;
  if (view.RowCount > 0) {
    right = L"rad " + std::to_wstring(view.SelectedRow + 1) + L" av " +
            std::to_wstring(view.RowCount) + L"   ? taster ";
  }
  const size_t width = static_cast<size_t>(std::max(screen_.Columns(), 0));
  std::wstring line = left;
  if (line.size() + right.size() + 1 <= width) {
    line.resize(width - right.size(), L' ');
    line += right;
  }
  line.resize(width, L' ');
  screen_.UseStatusLook();
  screen_.Write(0, y, line);
}

Input TerminalShell::ShowBox(std::string_view caption, const std::vector<Text>& lines) {
  int32_t top = 0;
  Input input;
  for (;;) {
    Present();
    const int32_t columns = screen_.Columns();
    const int32_t rows = screen_.Lines() - 1;
    size_t longest = caption.size() + 4;
    for (const Text& line : lines) longest = std::max(longest, line.size());
    const int32_t width = std::min<int32_t>(static_cast<int32_t>(longest) + 4, columns);
    const int32_t height = std::min<int32_t>(static_cast<int32_t>(lines.size()) + 2, rows);
    const int32_t inner = std::max(height - 2, 0);
    top = std::clamp(top, 0, std::max(static_cast<int32_t>(lines.size()) - inner, 0));
    const int32_t x0 = (columns - width) / 2;
    const int32_t y0 = std::max((rows - height) / 2, 0);
    std::wstring border(static_cast<size_t>(std::max(width, 0)), L'-');
    const std::wstring title = L" " + screen_.Shown(caption) + L" ";
    if (width > 4) border.replace(2, std::min(title.size(), border.size() - 4), title);
    screen_.UseStatusLook();
    screen_.Write(x0, y0, border);
    screen_.Write(x0, y0 + height - 1, std::wstring(border.size(), L'-'));
    screen_.UsePlainLook();
    for (int32_t i = 0; i < inner; ++i) {
      const size_t at = static_cast<size_t>(top + i);
      std::wstring text = L"| " + (at < lines.size() ? screen_.Shown(lines[at]) : L"");
      text.resize(static_cast<size_t>(std::max(width - 1, 0)), L' ');
      if (width > 0) text += L'|';
      screen_.Write(x0, y0 + 1 + i, text);
    }
    screen_.Update();
    input = screen_.Next(-1);
    if (input.kind == Input::kResize) {
      OnResize();
      continue;
    }
    if (input.kind == Input::kRedraw || input.kind == Input::kNone) continue;
    if (input.kind == Input::kKey && (input.key == KEY_UP || input.key == KEY_DOWN ||
                                      input.key == KEY_PPAGE || input.key == KEY_NPAGE)) {
      const int32_t step = input.key == KEY_UP || input.key == KEY_DOWN ? 1 : std::max(inner, 1);
      top += input.key == KEY_UP || input.key == KEY_PPAGE ? -step : step;
      continue;
    }
    break;
  }
  canvas_.MarkAllChanged();  // the box covered the rows
  return input;
}

std::optional<std::wstring> TerminalShell::Ask(std::string_view label, std::wstring typed) {
  std::optional<std::wstring> answer;
  const std::wstring prompt = screen_.Shown(label);
  for (;;) {
    Present();
    const int32_t y = screen_.Lines() - 1;
    const size_t room = static_cast<size_t>(std::max(screen_.Columns() - 1, 0));
    std::wstring line = prompt + typed;
    if (line.size() > room) line.erase(0, line.size() - room);  // the end of what is typed
    screen_.UsePlainLook();
    screen_.Write(0, y, line);
    screen_.ClearToEnd(static_cast<int32_t>(line.size()), y);
    screen_.ShowCursor(static_cast<int32_t>(line.size()), y);
    screen_.Update();
    const Input input = screen_.Next(-1);
    if (input.kind == Input::kQuit) break;
    if (input.kind == Input::kResize) {
      OnResize();
      continue;
    }
    const bool enter = (input.kind == Input::kChar && (input.ch == L'\r' || input.ch == L'\n')) ||
                       (input.kind == Input::kKey && input.key == KEY_ENTER);
    const bool erase = (input.kind == Input::kChar && (input.ch == 127 || input.ch == 8)) ||
                       (input.kind == Input::kKey && input.key == KEY_BACKSPACE);
    if (enter) {
      answer = typed;
      break;
    }
    if (input.kind == Input::kChar && input.ch == kEscape && !input.alt) break;
    if (erase) {
      if (!typed.empty()) typed.pop_back();
    } else if (input.kind == Input::kChar && !input.alt && input.ch >= 0x20 &&
               !(input.ch >= 0x7f && input.ch < 0xa0)) {
      typed += input.ch;
    }
  }
  screen_.HideCursor();
  return answer;
}

void TerminalShell::OpenFind() {
  const std::optional<std::wstring> typed = Ask(W("Finn: "), {});  // n searches again
  if (typed) form_.Find(TypedUtf8(*typed));
}

void TerminalShell::OpenMenu() {
  const std::vector<Text> choices = {
      W("c  Eksporter listen som CSV"),
      W("j  Eksporter listen som JSON"),
      W("s  Sjekk databasen"),
      W("Esc  tilbake"),
  };
  const Input chosen = ShowBox(W("Meny"), choices);
  if (chosen.kind != Input::kChar || chosen.alt) return;
  if (chosen.ch == L'c') form_.ExportList(ExportFormat::kCsv);
  if (chosen.ch == L'j') form_.ExportList(ExportFormat::kJson);
  if (chosen.ch == L's') form_.CheckDatabase();
}

void TerminalShell::ShowKeys() {
  ShowBox(W("Taster"), Wrapped(W(std::string(kListKeysHelp) + std::string(kTerminalKeysHelp)), 72));
}

void TerminalShell::ToggleDetails() {
  details_shown_ = !details_shown_;
  FitCanvas();
  canvas_.MarkAllChanged();
  form_.FormResize();
  form_.SetDetailsShown(details_shown_);
}

void TerminalShell::ScrollPanel(int32_t lines) {
  if (!details_shown_) return;
  details_top_ =
      std::clamp(details_top_ + lines, 0, std::max(static_cast<int32_t>(details_.size()) - 1, 0));
}

void TerminalShell::ShowMessage(std::string_view caption, std::string_view text) {
  const size_t width = static_cast<size_t>(std::clamp(screen_.Columns() - 4, 20, 76));
  ShowBox(caption, Wrapped(text, width));
}

std::optional<Text> TerminalShell::AskForNewFile(std::string_view caption,
                                                 std::string_view suggested,
                                                 std::string_view extension) {
  const std::optional<std::wstring> typed = Ask(Text(caption) + ": ", screen_.Shown(suggested));
  if (!typed || typed->empty()) return std::nullopt;
  Text name = FromPlatform(TypedUtf8(*typed));
  const Text suffix = "." + Text(extension);
  if (name.size() < suffix.size() ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    name += suffix;
  }
  return name;
}

std::unique_ptr<FormProgress> TerminalShell::StartProgress(std::string_view label, int64_t total) {
  return std::make_unique<TerminalProgress>(*this, L" " + screen_.Shown(label), total);
}

bool TerminalShell::KeepRunning(const std::wstring& progress_line) {
  bool stop = false;
  for (Input input = screen_.Next(0); input.kind != Input::kNone; input = screen_.Next(0)) {
    if (input.kind == Input::kQuit) return false;
    if (input.kind == Input::kResize) OnResize();
    if (input.kind == Input::kChar && input.ch == kEscape && !input.alt) stop = true;
  }
  if (!progress_line.empty() && progress_line != progress_line_) {
    progress_line_ = progress_line;
    Present();
  }
  return !stop;
}

void TerminalShell::EndProgress() {
  progress_line_.clear();
}

void TerminalShell::ShowDetails(const RecordDetails& details) {
  details_.clear();
  details_top_ = 0;
  details_.push_back(details.title);
  for (const auto* fields : {&details.fields, &details.record}) {
    details_.emplace_back();
    AddFields(*fields, &details_);
  }
  for (const Text& problem : details.problems) details_.push_back(problem);
  details_.emplace_back();
  AddLines(HexDumpText(details.pointer), &details_);
  if (!details.data.bytes.empty()) {
    details_.emplace_back();
    AddLines(HexDumpText(details.data), &details_);
  }
}

}  // namespace lat

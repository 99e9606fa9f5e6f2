#include "viewer/cli/show.h"

#include <algorithm>

#include "data/tree_walk.h"
#include "latapi/database_file.h"
#include "latapi/value_walk.h"
#include "viewer/cli/command_line.h"
#include "viewer/cli/commands.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

// "X,Y", both at least 0.
bool ParseClick(std::string_view text, GridClick* click) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  return ParseNumber(text.substr(0, comma), &click->x) &&
         ParseNumber(text.substr(comma + 1), &click->y) && click->x >= 0 && click->y >= 0;
}

// A --click or --key, kept in the order given.
bool TakeOption(std::string_view option, const Text& value, ShowRequest* request,
                std::string* error) {
  if (option == "--click") {
    GridClick click;
    if (!ParseClick(value, &click)) {
      *error = "ugyldig klikk: " + Shown(value);
      return false;
    }
    request->clicks.push_back(click);
    return true;
  }
  const std::optional<ViewKey> key = ViewKeyNamed(value);
  if (!key) {
    *error = "ukjent tast: " + Shown(value);
    return false;
  }
  request->keys.push_back({*key, request->clicks.size()});
  return true;
}

// What a paint starts from. A key or a click that changes no list may still move the cursor (a
// record it cannot load, say); the last paint is made again for the output from where it began.
struct PaintStart {
  ViewState view;  // without its RowPositions, which the paint fills
  PointerRecord current;
  uint8_t direction = 0;
  // The definition loaded when the paint began: the header row is drawn from it unless the
  // record's own differs, and a row repainted since may have loaded another.
  DefinitionBuffer definition;
};

PaintStart TakePaintStart(const DatabaseFile& db, ViewState& view) {
  std::vector<int32_t> positions = std::move(view.RowPositions);
  view.RowPositions.clear();
  PaintStart start{view, db.Datapointer.Current, db.Datapointer.LastDirection, db.DefinitionBuffer};
  view.RowPositions = std::move(positions);
  return start;
}

void RestorePaintStart(DatabaseFile& db, ViewState& view, PaintStart& start) {
  start.view.RowPositions = std::move(view.RowPositions);
  view = std::move(start.view);
  db.Datapointer.Current = start.current;
  db.Datapointer.LastDirection = start.direction;
  db.DefinitionBuffer = std::move(start.definition);
}

// Whether the list that holds the cursor's record reads from its first record to its last, as
// export reads it; the cursor moves.
bool ListReadsWhole(DatabaseFile& db) {
  ListWalk list(db, db.Datapointer.Current.Pos());
  while (list.Next()) {
  }
  return list.whole();
}

}  // namespace

bool ParseShowArguments(const std::vector<Text>& args, ShowRequest* request, std::string* error) {
  *request = ShowRequest{};
  CommandLine line;
  const auto take = [request](std::string_view option, const Text& value, std::string* why) {
    return TakeOption(option, value, request, why);
  };
  if (!ParseCommandLine(kShowCommand, args, &line, error, take)) return false;
  if (line.help) {
    *error = "ukjent valg: --help";  // the program shows the help of show before it gets here
    return false;
  }
  request->file = line.file;
  request->position = line.position;
  request->passwords = line.flags.count("--passwords") != 0;
  return true;
}

void ListGrid::TextOut(int32_t x, int32_t y, std::string_view text) {
  Record(y, {Stroke::kText, brush_, x, 0, std::string(text)});
}

void ListGrid::Ellipse(int32_t x1, int32_t y1, int32_t, int32_t) {
  Record(y1, {Stroke::kDisc, brush_, x1, 0, {}});
}

// A fill across the whole line covers every stroke before it there. A layout clears the whole
// grid; what it cleared is painted again before anything is printed, so nothing is kept of it.
void ListGrid::FillRect(const Rect& r) {
  const int32_t top = std::max(r.Top, 0);
  const int32_t bottom = std::min(r.Bottom, lines_);
  if (top >= bottom) return;
  const bool whole_lines = r.Left <= 0 && r.Right >= GridCanvas::kDefaultWidth;
  if (whole_lines) strokes_.erase(strokes_.lower_bound(top), strokes_.lower_bound(bottom));
  if (whole_lines && bottom - top > 1 && brush_ == kWhite) return;
  for (int32_t y = top; y < bottom; ++y) Record(y, {Stroke::kFill, brush_, r.Left, r.Right, {}});
}

void ListGrid::Record(int32_t line, Stroke stroke) {
  if (PaintingNow() || line < 0 || line >= lines_) return;
  strokes_[line].push_back(std::move(stroke));
}

void ListGrid::DrawStrokes(int32_t line, GridCanvas& grid, int32_t to) const {
  const auto found = strokes_.find(line);
  if (found == strokes_.end()) return;
  for (const Stroke& stroke : found->second) {
    grid.SetBrushColor(stroke.brush);
    switch (stroke.kind) {
      case Stroke::kText:
        grid.TextOut(stroke.left, to, stroke.text);
        break;
      case Stroke::kFill:
        grid.FillRect({stroke.left, to, stroke.right, to + 1});
        break;
      case Stroke::kDisc:
        grid.Ellipse(stroke.left, to, stroke.left, to);
        break;
    }
  }
  grid.SetBrushColor(kWhite);
}

void ListGrid::LayOut(DatabaseFile& db, ViewState& view) {
  LayoutRows(db, view, *this);  // counts the list
  lines_ = db.IsOpen() ? view.RowCount + 1 : 0;
  strokes_.erase(strokes_.lower_bound(lines_), strokes_.end());
  LayoutRows(db, view, *this);
}

// PaintRows on a grid of two lines: the header on line 0, each row on line 1, each printed as
// soon as it is painted.
void PrintList(DatabaseFile& db, ViewState& view, const ListGrid& list, std::ostream& out) {
  if (!db.IsOpen()) return;
  GridCanvas grid(2);
  std::string text;  // one line's UTF-8, its room kept from line to line
  int32_t printed = 0;
  auto print = [&](int32_t line) {
    const int32_t at = line == 0 ? 0 : 1;
    list.DrawStrokes(line, grid, at);
    text.clear();
    AppendToUtf8(grid.Line(at), true, &text);
    text += '\n';
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    grid.Clear();
    view.PenY = view.RowHeight;
    printed = line + 1;
  };
  PaintRows(db, view, grid, print);
  // Rows left blank, as on the screen.
  while (printed > 0 && printed <= view.VisibleRows) print(printed);
}

int RunShow(const ShowRequest& request, std::ostream& out, std::ostream& err) {
  PasswordsShown() = request.passwords;
  DatabaseFile db;
  if (!OpenForReading(db, request.file, err)) return kExitCannotOpen;
  if (!HoldsDatabase(db, kShowCommand, err)) return kExitDamaged;
  if (request.position && !LoadPosition(db, kShowCommand, *request.position, err)) {
    return kExitUsage;
  }
  ListGrid grid;
  ViewState view;
  grid.LayOut(db, view);
  // A click or a key acts on the rows as painted (the positions each screen row shows); a list
  // laid out anew is painted again only when another one follows.
  bool painted = false;
  PaintStart start;
  auto act = [&](auto action) {
    if (!painted) {
      start = TakePaintStart(db, view);
      PaintRows(db, view, grid);
    }
    painted = true;
    if (action() <= 0) return;
    grid.LayOut(db, view);
    painted = false;
  };
  size_t next_key = 0;
  // The keys given before click n (all that are left when n is the number of clicks).
  auto press_keys_before = [&](size_t n) {
    for (; next_key < request.keys.size() && request.keys[next_key].after_clicks <= n; ++next_key) {
      act([&] { return PressKey(db, view, grid, request.keys[next_key].key); });
    }
  };
  for (size_t n = 0; n < request.clicks.size(); ++n) {
    press_keys_before(n);
    const GridClick& click = request.clicks[n];
    act([&] { return NavigateClick(db, click.x, click.y, grid, view); });
  }
  press_keys_before(request.clicks.size());
  // The screen shows the last paint with the strokes drawn since: paint it from where it began.
  if (painted) RestorePaintStart(db, view, start);
  PrintList(db, view, grid, out);
  if (!db.IsOpen()) {
    ReportCannotOpen(db, err);  // a followed link led to a file that cannot be opened
    return kExitCannotOpen;
  }
  if (db.FileName != request.file) ReportTooLarge(db, err);  // reached by a link
  if (ListReadsWhole(db)) return kExitOk;
  err << "lattisan show: listen kunne ikke leses hel (se lattisan check)\n";
  return kExitDamaged;
}

int ShowCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err) {
  ShowRequest request;
  std::string error;
  if (!ParseShowArguments(args, &request, &error)) return UsageError(kShowCommand, error, err);
  return RunShow(request, out, err);
}

}  // namespace lat

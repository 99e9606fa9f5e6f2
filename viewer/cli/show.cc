#include "viewer/cli/show.h"

#include "latapi/database_file.h"
#include "viewer/cli/command_line.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

constexpr std::string_view kOptions[] = {"--click", "--key"};
constexpr std::string_view kValueNames[] = {"X,Y", "NAVN"};
const CommandSpec kShowCommand{"show", kShowUsage, {}, true, kOptions, kValueNames};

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
  return true;
}

void ListGrid::LayOut(DatabaseFile& db, ViewState& view) {
  LayoutRows(db, view, *this);  // counts the list
  lines_ = db.IsOpen() ? view.RowCount + 1 : 0;
  LayoutRows(db, view, *this);
}

// The steps of PaintRows, each row painted on line 1 of a grid of two lines and printed then.
void PrintList(DatabaseFile& db, ViewState& view, std::ostream& out) {
  if (!db.IsOpen()) return;
  GridCanvas grid(2);
  auto print = [&](int32_t line) {
    out << ToUtf8(grid.Line(line), true) << '\n';
    grid.SetLineCount(0);
    grid.SetLineCount(2);
  };
  SavedCursor saved(db);
  Datapointer& cursor = db.Datapointer;
  PaintHeaderRow(db, view, grid);
  print(0);
  if (view.TopRow == view.LaidOutTopRow) {
    cursor.Load(view.TopRecord);
  } else {
    cursor.GotoRow(view.TopRow + 1);
  }
  int32_t k = 0;
  while (k < view.VisibleRows) {
    view.PenY = view.RowHeight;
    grid.SetBrushColor(view.TopRow + k == view.SelectedRow ? kYellow : kWhite);
    const int32_t drawn = PaintRow(db, view, grid);
    print(1);
    ++k;
    if (drawn == kRowUnreadable || cursor.MoveDown() != 0) break;
  }
  for (; k < view.VisibleRows; ++k) out << '\n';  // rows left blank, as on the screen
  grid.SetBrushColor(kWhite);
}

int RunShow(const ShowRequest& request, std::ostream& out, std::ostream& err) {
  DatabaseFile db;
  if (!OpenForReading(db, request.file, err)) return kExitCannotOpen;
  if (request.position && !LoadPosition(db, kShowCommand, *request.position, err)) {
    return kExitUsage;
  }
  ListGrid grid;
  ViewState view;
  grid.LayOut(db, view);
  // A click or a key acts on the rows as painted (the positions each screen row shows); a list
  // laid out anew is painted again only when another one follows.
  bool painted = false;
  auto act = [&](auto action) {
    if (!painted) PaintRows(db, view, grid);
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
  PrintList(db, view, out);
  if (db.IsOpen() && db.FileName != request.file) ReportTooLarge(db, err);  // reached by a link
  if (db.IsOpen()) return kExitOk;
  ReportCannotOpen(db, err);  // a followed link led to a file that cannot be opened
  return kExitCannotOpen;
}

int ShowCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err) {
  ShowRequest request;
  std::string error;
  if (!ParseShowArguments(args, &request, &error)) return UsageError(kShowCommand, error, err);
  return RunShow(request, out, err);
}

}  // namespace lat

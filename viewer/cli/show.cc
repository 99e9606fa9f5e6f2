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

void PaintWholeList(DatabaseFile& db, ViewState& view, GridCanvas& grid) {
  LayoutRows(db, view, grid);  // counts the list
  grid.SetLineCount(db.IsOpen() ? view.RowCount + 1 : 0);
  LayoutRows(db, view, grid);
  PaintRows(db, view, grid);
}

void PrintGrid(const GridCanvas& grid, std::ostream& out) {
  for (int32_t y = 0; y < grid.LineCount(); ++y) out << ToUtf8(grid.Line(y), true) << '\n';
}

int RunShow(const ShowRequest& request, std::ostream& out, std::ostream& err) {
  DatabaseFile db;
  if (!OpenForReading(db, request.file, err)) return kExitCannotOpen;
  if (request.position && !LoadPosition(db, kShowCommand, *request.position, err)) {
    return kExitUsage;
  }
  GridCanvas grid;
  ViewState view;
  PaintWholeList(db, view, grid);
  size_t next_key = 0;
  // The keys given before click n (all that are left when n is the number of clicks).
  auto press_keys_before = [&](size_t n) {
    for (; next_key < request.keys.size() && request.keys[next_key].after_clicks <= n; ++next_key) {
      if (PressKey(db, view, grid, request.keys[next_key].key) > 0) PaintWholeList(db, view, grid);
    }
  };
  for (size_t n = 0; n < request.clicks.size(); ++n) {
    press_keys_before(n);
    const GridClick& click = request.clicks[n];
    if (NavigateClick(db, click.x, click.y, grid, view) > 0) PaintWholeList(db, view, grid);
  }
  press_keys_before(request.clicks.size());
  PrintGrid(grid, out);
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

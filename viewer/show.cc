#include "viewer/show.h"

#include <charconv>

#include "latapi/database_file.h"
#include "latapi/file_system.h"
#include "latapi/io_errors.h"
#include "latapi/open.h"

namespace lat {
namespace {

constexpr int32_t kFileNotFound = 2;

bool ParseInt(std::string_view text, int32_t* value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end && !text.empty();
}

// "X,Y", both at least 0.
bool ParseClick(std::string_view text, GridClick* click) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  return ParseInt(text.substr(0, comma), &click->x) &&
         ParseInt(text.substr(comma + 1), &click->y) && click->x >= 0 && click->y >= 0;
}

bool IsEnvironmentSwitch(std::string_view arg, bool* takes_value) {
  *takes_value = arg == "-ip" || arg == "--user";
  return *takes_value || arg == "--debug" || arg == "-install";
}

// A negative number is a POS (refused later, as outside the file), not an option.
bool LooksLikeOption(std::string_view arg) {
  int32_t number = 0;
  return arg.size() > 1 && arg[0] == '-' && !ParseInt(arg, &number);
}

bool Fail(std::string* error, std::string message) {
  *error = std::move(message);
  return false;
}

// The positional arguments: FIL, then POS.
bool TakePositional(std::string_view arg, int positionals, ShowRequest* request,
                    std::string* error) {
  if (positionals == 0) {
    request->file = Text(arg);
    return true;
  }
  int32_t position = 0;
  if (positionals > 1) return Fail(error, "for mange argumenter: " + std::string(arg));
  if (!ParseInt(arg, &position)) return Fail(error, "POS er ikke et heltall: " + std::string(arg));
  request->position = position;
  return true;
}

std::string CannotOpenMessage(const DatabaseFile& db) {
  const int32_t code = Files().FileExists(db.FileName) ? db.LastError : kFileNotFound;
  const Text& reason = IoErrorTexts(code);
  const Text why = reason.empty() ? "feilkode " + Dec(code) : reason;
  return ToUtf8(W("Kan ikke åpne databasen ")) + db.FileName + ": " + ToUtf8(why, true) + "\n";
}

// 0 <= POS and a whole pointer record from there inside the file.
bool LoadRequestedRecord(DatabaseFile& db, int32_t position, std::ostream& err) {
  const int64_t size = db.AppendPos();
  if (position >= 0 && int64_t{position} + kPointerRecordSize <= size) {
    db.Datapointer.Load(position);
    return true;
  }
  err << "lattisan show: POS " << position << " er utenfor filen (" << size << " byte)\n";
  return false;
}

}  // namespace

bool ParseShowArguments(const std::vector<Text>& args, ShowRequest* request, std::string* error) {
  *request = ShowRequest{};
  int positionals = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    bool takes_value = false;
    if (IsEnvironmentSwitch(arg, &takes_value)) {
      if (takes_value) ++i;
    } else if (arg == "--click") {
      GridClick click;
      if (i + 1 >= args.size()) return Fail(error, "--click mangler X,Y");
      if (!ParseClick(args[++i], &click)) return Fail(error, "ugyldig klikk: " + args[i]);
      request->clicks.push_back(click);
    } else if (arg == "--key") {
      if (i + 1 >= args.size()) return Fail(error, "--key mangler NAVN");
      const std::optional<ViewKey> key = ViewKeyNamed(args[++i]);
      if (!key) return Fail(error, "ukjent tast: " + args[i]);
      request->keys.push_back({*key, request->clicks.size()});
    } else if (LooksLikeOption(arg)) {
      return Fail(error, "ukjent valg: " + std::string(arg));
    } else {
      if (!TakePositional(arg, positionals++, request, error)) return false;
    }
  }
  if (positionals == 0) return Fail(error, "FIL mangler");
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
  Open(db, request.file, OpenPolicy::kViewOnly);
  if (!db.IsOpen()) {
    err << CannotOpenMessage(db);
    return kExitCannotOpen;
  }
  if (request.position && !LoadRequestedRecord(db, *request.position, err)) return kExitUsage;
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
  err << CannotOpenMessage(db);  // a followed link led to a file that cannot be opened
  return kExitCannotOpen;
}

int ShowCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err) {
  ShowRequest request;
  std::string error;
  if (!ParseShowArguments(args, &request, &error)) {
    err << "lattisan show: " << error << "\nBruk: " << kShowUsage << "\n";
    return kExitUsage;
  }
  return RunShow(request, out, err);
}

}  // namespace lat

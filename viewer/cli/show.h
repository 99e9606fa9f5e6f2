// `lattisan show`: the viewer's own layout and painting on a character grid, printed as text,
// with mouse-downs given on the command line. It never changes the database file.
#ifndef LAT_VIEWER_CLI_SHOW_H_
#define LAT_VIEWER_CLI_SHOW_H_

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "viewer/grid_canvas.h"
#include "viewer/keys.h"
#include "viewer/painter.h"

namespace lat {

inline constexpr std::string_view kShowUsage =
    "lattisan show FIL [POS] [--click X,Y]... [--key NAVN]...";

struct GridClick {
  int32_t x = 0;  // column
  int32_t y = 0;  // line; line 0 is the header row
  bool operator==(const GridClick&) const = default;
};

struct GridKey {
  ViewKey key = ViewKey::kDown;
  size_t after_clicks = 0;  // pressed after this many of the clicks, so that the order stays
  bool operator==(const GridKey&) const = default;
};

struct ShowRequest {
  Text file;
  std::optional<int32_t> position;  // a record to load before the first paint
  std::vector<GridClick> clicks;
  std::vector<GridKey> keys;
};

// Reads the arguments after "show". The switches of the runtime environment ("--debug",
// "-install", "-ip" and "--user" with their values) are passed over. False, with the reason in
// *error, on a usage error.
bool ParseShowArguments(const std::vector<Text>& args, ShowRequest* request, std::string* error);

// Lays out and paints the list that holds the cursor's record, the grid sized to show every
// row under the header. A database that is not open leaves the grid without lines.
void PaintWholeList(DatabaseFile& db, ViewState& view, GridCanvas& grid);

// Every line of the grid without its trailing blanks, in UTF-8.
void PrintGrid(const GridCanvas& grid, std::ostream& out);

// Opens the file view-only, loads the requested record, paints, applies the clicks and the keys
// in the order given and prints the grid. A failure to open (at the start, or of a followed link)
// goes to err.
int RunShow(const ShowRequest& request, std::ostream& out, std::ostream& err);

// The subcommand: ParseShowArguments, then RunShow.
int ShowCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_SHOW_H_

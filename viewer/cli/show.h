// `lattisan show`: the viewer's own layout and painting on a character grid, printed as text,
// with mouse-downs given on the command line. It never changes the database file.
#ifndef LAT_VIEWER_CLI_SHOW_H_
#define LAT_VIEWER_CLI_SHOW_H_

#include <cstdint>
#include <map>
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
  bool passwords = false;  // the user table's passwords as stored
};

// Reads the arguments after "show". The switches of the runtime environment ("--debug",
// "-install", "-ip" and "--user" with their values) are passed over. False, with the reason in
// *error, on a usage error.
bool ParseShowArguments(const std::vector<Text>& args, ShowRequest* request, std::string* error);

// The grid of a list: one line per row under the header, as wide as a GridCanvas. Only its
// geometry is kept, for the clicks and keys to act on, and the strokes they draw outside a
// paint (a selection moved, a row drawn again); the rows themselves are painted afresh, one at
// a time, for the output, so that a list of millions of records needs no grid of its size.
class ListGrid : public Canvas {
 public:
  int32_t TextWidth(std::string_view text) override { return static_cast<int32_t>(text.size()); }
  int32_t TextHeight(std::string_view) override { return 1; }
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  void FillRect(const Rect& r) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t, int32_t) override;
  Rect ClipRect() override { return {0, 0, GridCanvas::kDefaultWidth, lines_}; }
  void SetBrushColor(Color c) override { brush_ = c; }
  void SetFontColor(Color) override {}
  void SetBold(bool) override {}
  // A paint's texts are printed from a paint of their own.
  bool DrawsText() override { return !PaintingNow(); }

  // Lays out the list that holds the cursor's record with every row in the grid. A database
  // that is not open leaves the grid without lines.
  void LayOut(DatabaseFile& db, ViewState& view);

  // Draws on line `to` of `grid` what was drawn on `line` outside a paint since a paint or a
  // layout last covered it: what a grid of the whole list would show there over the paint.
  void DrawStrokes(int32_t line, GridCanvas& grid, int32_t to) const;

 private:
  struct Stroke {
    enum Kind { kText, kFill, kDisc } kind;
    Color brush;
    int32_t left;
    int32_t right;  // of a fill
    std::string text;
  };

  // A stroke on `line` outside a paint; a paint's own strokes are drawn again when printed.
  void Record(int32_t line, Stroke stroke);

  int32_t lines_ = 1;
  Color brush_ = kWhite;
  std::map<int32_t, std::vector<Stroke>> strokes_;  // by line
};

// The list as PaintRows paints it on a GridCanvas of the ListGrid's lines, with the strokes
// drawn on it since, printed line by line as it is painted: each line without its trailing
// blanks, in UTF-8. Nothing for a database that is not open.
void PrintList(DatabaseFile& db, ViewState& view, const ListGrid& list, std::ostream& out);

// Opens the file view-only, loads the requested record, paints, applies the clicks and the keys
// in the order given and prints the grid. A failure to open (at the start, or of a followed link)
// goes to err.
int RunShow(const ShowRequest& request, std::ostream& out, std::ostream& err);

// The subcommand: ParseShowArguments, then RunShow.
int ShowCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_SHOW_H_

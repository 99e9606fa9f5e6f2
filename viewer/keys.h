// Keyboard navigation of the shown list, finding a record by name and going back after a
// followed link: the window's keys without the toolkit, so that `lattisan show --key` moves
// the same way. Everything is done with the painter's own operations (SelectRowAt,
// NavigateClick, LayoutRows and PaintRows) and the cursor's moves.
#ifndef LAT_VIEWER_KEYS_H_
#define LAT_VIEWER_KEYS_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "common/text.h"
#include "latapi/options.h"
#include "viewer/canvas.h"
#include "viewer/painter.h"

namespace lat {

class DatabaseFile;

enum class ViewKey : uint8_t {
  kUp,
  kDown,
  kPageUp,
  kPageDown,
  kHome,
  kEnd,
  kRight,
  kLeft,
  kEnter,
  kBackspace
};

// The keys of the list as the shells' help lists them, one a line (UTF-8).
inline constexpr std::string_view kListKeysHelp =
    "Opp, Ned: forrige og neste rad\n"
    "Page Up, Page Down: en side opp og ned\n"
    "Home, End: første og siste rad\n"
    "Høyre, Enter: inn i underlisten eller gjennom lenken\n"
    "Venstre, Backspace: til foreldrelisten\n"
    "Alt+Venstre: tilbake fra en fulgt lenke\n";

// The names of the keys, as `lattisan show --key` takes them.
inline constexpr std::string_view kViewKeyNames[] = {
    "Up", "Down", "PageUp", "PageDown", "Home", "End", "Right", "Left", "Enter", "Backspace",
};
// The key of a name as `lattisan show --key` takes it: "Up", "Down", "PageUp", "PageDown",
// "Home", "End", "Right", "Left", "Enter", "Backspace".
std::optional<ViewKey> ViewKeyNamed(std::string_view name);

// The results of the operations below, the first and the last as NavigateClick's.
constexpr int32_t kListChanged = 1;  // another list shown: laid out and painted again
constexpr int32_t kViewMoved = 0;    // the selection or the scroll position moved
constexpr int32_t kNothingChanged = -1;

// Up and Down move the selection one row, PageUp and PageDown by VisibleRows, Home and End to
// the first and the last row, scrolling it into view. Right and Enter click the second zone of
// the selected row (into its sub-list, or through its link). Left and Backspace go to the parent
// list from any row: the red zone of the list's first row, the only one that has it.
int32_t PressKey(DatabaseFile& db, ViewState& view, Canvas& canvas, ViewKey key);

// Shows the list that holds the first record named name in scan order, with it selected;
// kNothingChanged, with the view and the cursor as they were, when no record is named so.
int32_t FindRecord(DatabaseFile& db, ViewState& view, Canvas& canvas, std::string_view name);

// Where a link was followed from.
struct LinkOrigin {
  Text file;
  int32_t position = 0;
  OpenPolicy policy = OpenPolicy::kAsSettingsSay;
};

// The files and records that followed links left, so that the viewer can go back.
class LinkHistory {
 public:
  // The oldest origin is forgotten beyond this.
  static constexpr size_t kMaxOrigins = 16;

  // NavigateClick and PressKey, remembering the record clicked or pressed on when they open
  // another file (also one that then cannot be opened).
  int32_t Click(DatabaseFile& db, ViewState& view, Canvas& canvas, int32_t x, int32_t y);
  int32_t Press(DatabaseFile& db, ViewState& view, Canvas& canvas, ViewKey key);

  // Opens the file of the latest origin again, never creating it, and shows the list of its
  // record with that record selected: kListChanged. kNothingChanged when no link was followed.
  int32_t GoBack(DatabaseFile& db, ViewState& view, Canvas& canvas);
  // Where the latest back came from, as GoBack opens a file; kNothingChanged when no back was
  // made since the last link was followed.
  int32_t GoForward(DatabaseFile& db, ViewState& view, Canvas& canvas);

  size_t size() const { return origins_.size(); }
  // The files links were followed from, the latest last.
  const std::deque<LinkOrigin>& origins() const { return origins_; }

 private:
  void Remember(LinkOrigin origin);
  int32_t Reopen(DatabaseFile& db, ViewState& view, Canvas& canvas, const LinkOrigin& origin);

  std::deque<LinkOrigin> origins_;
  std::deque<LinkOrigin> forward_;  // what GoBack left, the latest last
};

}  // namespace lat

#endif  // LAT_VIEWER_KEYS_H_

// Where the main window opens and how it looks, kept in [LATVIEW] between runs: its place and
// size, the text size and whether the details pane is shown. Sizes are in the screen's logical
// pixels, as the toolkit places windows.
#ifndef LAT_VIEWER_FORM_WINDOW_PLACE_H_
#define LAT_VIEWER_FORM_WINDOW_PLACE_H_

#include <cstdint>
#include <optional>

#include "viewer/canvas.h"

namespace lat {

// The window's frame as last closed; nothing when none was kept or what is kept is not a place
// ("x,y,width,height", each size at least 100).
std::optional<Rect> SavedWindowPlace();
void RememberWindowPlace(const Rect& frame);

// The frame moved and, when larger, cut so that it lies whole on the screen's free area: a
// place kept from a larger screen, or a window grown by the details pane, never opens off it.
Rect PlaceOnScreen(const Rect& frame, const Rect& screen);

// The text size kept, 0 when none; and whether the details pane was shown.
int32_t SavedTextSize();
void RememberTextSize(int32_t pixels);
bool SavedDetailsShown();
void RememberDetailsShown(bool shown);

}  // namespace lat

#endif  // LAT_VIEWER_FORM_WINDOW_PLACE_H_

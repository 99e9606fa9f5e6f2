#include "latapi/database_file.h"
#include "latapi/open.h"
#include "latapi/record_codes.h"
#include "viewer/painter.h"

namespace lat {

int32_t NavigateClick(DatabaseFile& db, int32_t x, int32_t y, Canvas& canvas, ViewState& view) {
  // A failed open leaves a cursor that was never set up: nothing to select or follow.
  if (!db.IsOpen()) return -1;
  SelectRowAt(db, view, canvas, y);
  const int32_t z2 = canvas.TextWidth("00");
  const int32_t z4 = canvas.TextWidth("0000");
  Datapointer& cursor = db.Datapointer;
  bool changed = false;
  if (x <= z2 && cursor.Current.Left() > 0) {
    cursor.MoveLeft();
    changed = true;
  }
  if (z2 < x && x <= z4) {
    if (cursor.Current.Right() > 0) {
      cursor.MoveRight();
      changed = true;
    }
    if (cursor.Current.ContentKind() == kLinkKind) {
      FollowLink(db);
      changed = true;
    }
  }
  if (!changed) return -1;
  LayoutRows(db, view, canvas);
  PaintRows(db, view, canvas);
  return 1;
}

}  // namespace lat

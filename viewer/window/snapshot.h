// The snapshot mode of latview: the normal start without a display, clicks applied as
// mouse-downs, and the window's picture written to a PNG file.
#ifndef LAT_VIEWER_WINDOW_SNAPSHOT_H_
#define LAT_VIEWER_WINDOW_SNAPSHOT_H_

#include <string>
#include <vector>

#include "viewer/form/latview_args.h"

namespace lat {

class TDeskForm;

// True when a platform plugin was chosen, in the environment or by "-platform".
bool PlatformChosen(const std::vector<char*>& args);

// Shows the window, applies the clicks, writes the PNG and closes the window. True when the
// PNG was written. A PNG name that is the database shown at the start or one a click led to,
// the settings file or the log, or where a link, FIFO, folder or device stands, is not written:
// false, with the reason (UTF-8) in *refused. The picture is made beside the name (kept as the
// platform's bytes) and put in its place only whole.
bool TakeSnapshot(TDeskForm& form, const SnapshotRequest& request, std::string* refused);

}  // namespace lat

#endif  // LAT_VIEWER_WINDOW_SNAPSHOT_H_

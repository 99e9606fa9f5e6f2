// The window program's dialogs: the log's failure messages as modal boxes, and the hourglass
// while the clean-up runs.
#ifndef LAT_VIEWER_WINDOW_DIALOGS_H_
#define LAT_VIEWER_WINDOW_DIALOGS_H_

namespace lat {

// Needs the QApplication. Until then, and after NoWindowDialogs, messages go to stderr.
void UseWindowDialogs();
void NoWindowDialogs();

}  // namespace lat

#endif  // LAT_VIEWER_WINDOW_DIALOGS_H_

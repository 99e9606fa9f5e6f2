// The cells of a painted row as the painter lays them out: where each column lies and the whole
// text of its value, for tooltips, copying and the details pane.
#ifndef LAT_VIEWER_FORM_ROW_CELLS_H_
#define LAT_VIEWER_FORM_ROW_CELLS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"
#include "viewer/canvas.h"
#include "viewer/painter.h"

namespace lat {

class DatabaseFile;

struct RowCell {
  Text name;   // the field's name; empty for a caption
  Text type;   // the field's type and width: "Tekst (16), 20 tegn, 21 byte"
  Text value;  // the whole text, of which the row shows as much as its column holds
  int32_t left = 0;
  int32_t right = 0;   // x past the cell; a caption reaches to the end of the row
  int32_t entry = -1;  // the field's index in its definition; -1 for a caption
};

// The cells of the current record's row: one for each shown value, or one for its caption;
// none when its definition cannot be loaded (the row is empty). The record's definition is
// loaded, and view.ShownDefinition says so.
std::vector<RowCell> RowCellsOfCurrent(DatabaseFile& db, ViewState& view, Canvas& canvas);
// The cells of the header row over the current record: the field names, their values empty.
std::vector<RowCell> HeaderCellsOfCurrent(DatabaseFile& db, ViewState& view, Canvas& canvas);

// The cells' values without their padding, or their names, parted by tabs, as UTF-8 without
// control bytes: a line of a copy.
std::string CopiedLine(const std::vector<RowCell>& cells, bool names);

}  // namespace lat

#endif  // LAT_VIEWER_FORM_ROW_CELLS_H_

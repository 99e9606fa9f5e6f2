#include "viewer/form/row_cells.h"

#include <limits>

#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/record_codes.h"
#include "latapi/values.h"
#include "viewer/form/record_details.h"

namespace lat {
namespace {

constexpr std::string_view kMargin = "0000";
constexpr int32_t kRootPos = 0;

// The definition of the current record, as the painter loads it.
bool LoadRowDefinition(DatabaseFile& db, ViewState& view) {
  const int32_t link = db.Datapointer.Current.DefinitionLink();
  if (view.ShownDefinition != link) {
    LoadDefinitionOfCurrent(db);
    view.ShownDefinition = link;
  }
  return db.DefinitionBuffer.DefinitionsLoaded;
}

Text TypeText(const FieldDefinition& entry) {
  return FieldTypeName(entry.FieldType()) + ", " + Dec(ColumnWidth(entry)) + W(" tegn, ") +
         Dec(entry.StorageLength()) + W(" byte");
}

// A column scrolled off to the left is a cell no x is in.
RowCell CellOf(const DatabaseFile& db, const FieldDefinition& entry, int32_t index,
               const ViewState& view, int32_t* ordinal, int32_t* x) {
  RowCell cell{entry.FieldName(), TypeText(entry), {}, *x, *x, index};
  if ((*ordinal)++ < view.Look.first_column) return cell;
  *x += ShownColumnWidth(db, view, entry, index) * view.CharWidth;
  cell.right = *x;
  return cell;
}

}  // namespace

std::vector<RowCell> RowCellsOfCurrent(DatabaseFile& db, ViewState& view, Canvas& canvas) {
  std::vector<RowCell> cells;
  const PointerRecord& record = db.Datapointer.Current;
  int32_t x = canvas.TextWidth(kMargin);
  if (record.DefinitionLink() == 0) {
    const Text caption = record.Pos() == kRootPos ? Text("[START]") : RecordCaption(db);
    cells.push_back({{}, {}, caption, x, std::numeric_limits<int32_t>::max()});
    return cells;
  }
  if (!LoadRowDefinition(db, view)) return cells;
  if (db.SeekPos(PayloadPos(record.DataLink())) < 0) return cells;
  int32_t ordinal = 0;
  WalkShownValues(db, [&](const FieldDefinition& entry, const ValueLayout::Value& value) {
    RowCell cell = CellOf(db, entry, value.index, view, &ordinal, &x);
    cell.value = FormatShownValue(entry, value, FormatStyle::kRow);
    cells.push_back(std::move(cell));
  });
  return cells;
}

std::vector<RowCell> HeaderCellsOfCurrent(DatabaseFile& db, ViewState& view, Canvas& canvas) {
  std::vector<RowCell> cells;
  if (db.Datapointer.Current.DataLink() == 0 || !LoadRowDefinition(db, view)) return cells;
  const DefinitionBuffer& buffer = db.DefinitionBuffer;
  const uint8_t count = static_cast<uint8_t>(buffer.OwnFieldCount + buffer.InheritedFieldCount);
  int32_t x = canvas.TextWidth(kMargin);
  int32_t ordinal = 0;
  for (int32_t i = 0; i < count; ++i) {
    FieldDefinition entry;
    GetField(db, static_cast<uint8_t>(i), &entry);
    if (entry.FieldType() == kParentReferenceType || entry.Hidden() != 0) continue;
    cells.push_back(CellOf(db, entry, i, view, &ordinal, &x));
  }
  return cells;
}

std::string CopiedLine(const std::vector<RowCell>& cells, bool names) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += '\t';
    line += ToUtf8(names ? cells[i].name : Text(WithoutPadding(cells[i].value)), true);
  }
  return line;
}

}  // namespace lat

// A list of records as a table, in CSV, JSON or JSON Lines: the table of `lattisan export` and of
// the window's export.
#ifndef LAT_DATA_LIST_TABLE_H_
#define LAT_DATA_LIST_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/export_writer.h"

namespace lat {

class DatabaseFile;

// How a table of a list ended.
enum class TableEnd { kWhole, kListCut, kStopped, kUnknownColumn, kSinkFailed };

// A table taken cell by cell (a workbook's sheet), in order: the head, then each row.
class CellTable {
 public:
  virtual ~CellTable() = default;
  // The style as the table settled it (pos_column, definition_column: the columns before the
  // fields') and the names of the field columns, UTF-8.
  virtual bool Head(const TableStyle& style, const std::vector<std::string>& names) = 0;
  // A row's cells, one per field column of the head; types[i] is the FieldType the value of
  // cells[i] shows as (0 for a caption). False stops the table (kSinkFailed).
  virtual bool Row(int32_t pos, std::string_view definition, const std::vector<Cell>& cells,
                   const std::vector<uint16_t>& types) = 0;
};

// The table of WriteListTable, given to a CellTable: two passes, on this thread. The first one
// keeps each record's position, the second reads the values; nothing else is held per record.
TableEnd WriteCellTable(DatabaseFile& db, int32_t pos, const TableStyle& style, CellTable& sink,
                        const std::function<bool(int64_t)>& tick,
                        std::string* unknown_column = nullptr);

// The table of the list that holds the record at pos (a pointer record), written to sink in
// two passes over the list. tick(records) is called for each record of both passes, counted
// together; false stops the table where it is.
TableEnd WriteListTable(DatabaseFile& db, int32_t pos, const TableStyle& style, std::ostream& sink,
                        const std::function<bool(int64_t records)>& tick);

// WriteListTable for a command: to_output says that sink is the command's standard output, which
// may share the terminal with the progress line. A style's column the table has not ends it
// before its head (kUnknownColumn), with the name in *unknown_column.
TableEnd WriteTable(DatabaseFile& db, int32_t pos, const TableStyle& style, std::ostream& sink,
                    bool to_output, const std::function<bool(int64_t)>& tick,
                    std::string* unknown_column = nullptr);

// What the first pass of a table in two holds at most, its rows and their text, before it only
// learns the columns and leaves the records past it to a second walk of the list. Tests make it
// small; 0 sets it back.
void LimitHeldTable(size_t bytes);

}  // namespace lat

#endif  // LAT_DATA_LIST_TABLE_H_

// A list of records as a table, in CSV or JSON: the table of `lattisan export` and of the
// window's export.
#ifndef LAT_DATA_LIST_TABLE_H_
#define LAT_DATA_LIST_TABLE_H_

#include <cstdint>
#include <functional>
#include <ostream>

#include "data/export_writer.h"

namespace lat {

class DatabaseFile;

// How a table of a list ended.
enum class TableEnd { kWhole, kListCut, kStopped };

// The table of the list that holds the record at pos (a pointer record), written to sink in
// two passes over the list. tick(records) is called for each record of both passes, counted
// together; false stops the table where it is.
TableEnd WriteListTable(DatabaseFile& db, int32_t pos, ExportFormat format, std::ostream& sink,
                        const std::function<bool(int64_t records)>& tick);

// WriteListTable for a command: to_output says that sink is the command's standard output, which
// may share the terminal with the progress line.
TableEnd WriteTable(DatabaseFile& db, int32_t pos, ExportFormat format, std::ostream& sink,
                    bool to_output, const std::function<bool(int64_t)>& tick);

}  // namespace lat

#endif  // LAT_DATA_LIST_TABLE_H_

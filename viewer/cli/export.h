// `lattisan export`: a list of records as a table, in CSV or JSON.
#ifndef LAT_VIEWER_CLI_EXPORT_H_
#define LAT_VIEWER_CLI_EXPORT_H_

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "common/text.h"
#include "data/export_writer.h"
#include "viewer/cli/command_line.h"

namespace lat {

class DatabaseFile;

extern const CommandSpec kExportCommand;

// How a table of a list ended.
enum class TableEnd { kWhole, kListCut, kStopped };

// The table of the list that holds the record at pos (a pointer record), written to sink in
// two passes over the list. tick(records) is called for each record of both passes, counted
// together; false stops the table where it is.
TableEnd WriteListTable(DatabaseFile& db, int32_t pos, ExportFormat format, std::ostream& sink,
                        const std::function<bool(int64_t records)>& tick);

int ExportCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_EXPORT_H_

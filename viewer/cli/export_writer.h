// Writers of an exported table: RFC 4180 CSV, and JSON as an array of objects.
#ifndef LAT_VIEWER_CLI_EXPORT_WRITER_H_
#define LAT_VIEWER_CLI_EXPORT_WRITER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/cli/export_values.h"
#include "viewer/cli/progress.h"

namespace lat {

class ExportWriter {
 public:
  virtual ~ExportWriter() = default;
  // The column names, UTF-8.
  virtual void Begin(const std::vector<std::string>& names) = 0;
  // One record: cells[i] belongs to column i; an absent cell is no part of this record.
  virtual void Row(int32_t pos, const std::vector<Cell>& cells) = 0;
  virtual void End() = 0;
};

enum class ExportFormat { kCsv, kJson };

// The writer appends to out and flushes it at End.
std::unique_ptr<ExportWriter> NewExportWriter(ExportFormat format, BatchedOutput& out);

// Appends text as a JSON string, quotes included.
void AppendJsonString(std::string_view utf8, std::string* out);
// Appends text as a CSV field, quoted when it holds a comma, a quote, CR or LF.
void AppendCsvField(std::string_view utf8, std::string* out);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_EXPORT_WRITER_H_

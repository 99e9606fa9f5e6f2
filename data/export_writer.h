// Writers of an exported table: RFC 4180 CSV, and JSON as an array of objects.
#ifndef LAT_DATA_EXPORT_WRITER_H_
#define LAT_DATA_EXPORT_WRITER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/export_values.h"

namespace lat {

enum class ExportFormat { kCsv, kJson };

// The text of an exported table before its rows (the names are the columns, UTF-8), and after.
std::string TableHead(ExportFormat format, const std::vector<std::string>& names);
std::string TableTail(ExportFormat format, int64_t rows);

// One row of the table at a time: its cells formatted one after another into one buffer, then
// written in the order of the columns. Allocates nothing once its buffers have grown.
class RowText {
 public:
  RowText(ExportFormat format, const std::vector<std::string>& names);

  // Adds the columns names[from..] before the last one (a table written as its columns are
  // found keeps "caption" last): the row that RowText(format, names and the last) would be.
  void InsertColumns(const std::vector<std::string>& names, size_t from);

  // A row of absent cells.
  void Start();
  // The value of a column, as VisitShownValues gives it.
  void Value(int32_t column, const FieldDefinition& entry, const ValueLayout::Value& value,
             const uint8_t* bytes);
  // A column of text, UTF-8.
  void Text(int32_t column, std::string_view utf8);
  // Appends the row of the record at pos; `first` for the table's first row.
  void Write(int32_t pos, bool first, std::string* out) const;
  // The same written at `at`, which has room for Most() bytes; returns the end.
  size_t Most() const;
  char* WriteAt(int32_t pos, bool first, char* at) const;

  // The row of values held in one piece, as VisitHeldValues visits them (those past the first
  // in_block bytes as nothing), whose columns rise from value to value, written at `at` without
  // a Start, a Value for each and a Write: `at` has room for HeldMost(layout) bytes. Returns the
  // end.
  size_t HeldMost(const ValueLayout& layout) const;
  char* WriteHeld(int32_t pos, bool first, const ValueLayout& layout,
                  const std::vector<FieldDefinition>& fields, const std::vector<int32_t>& columns,
                  const uint8_t* held, char* at, int64_t in_block) const;

 private:
  struct Span {
    CellKind kind;
    uint32_t from;
    uint32_t to;
  };

  std::string_view TextOf(const Span& cell) const;
  static char* EndCsvRow(const char* start, char* at);
  static char* StartJsonRow(int32_t pos, bool first, char* at);
  char* WriteJsonCell(size_t column, CellKind kind, std::string_view text, char* at) const;

  // Room for n more bytes of texts_, which only grows: its first used_ bytes are the row's.
  char* Room(size_t n);

  ExportFormat format_;
  std::vector<std::string> keys_;  // "name": for JSON
  size_t longest_key_ = 0;
  std::vector<Span> cells_;
  std::string texts_;
  size_t used_ = 0;
};

// Appends text as a JSON string, quotes included.
void AppendJsonString(std::string_view utf8, std::string* out);
// The same written at `at`, which has room for 6 bytes per byte of text and 2 more; returns the
// end.
char* WriteJsonString(std::string_view utf8, char* at);
// Whether a CSV field of the text must be quoted: it holds a comma, a quote, CR or LF.
bool NeedsQuotes(std::string_view utf8);
// Text as a CSV field, quoted when it holds a comma, a quote, CR or LF, written at `at`, which
// has room for 2 bytes per byte of text and 2 more; returns the end.
char* WriteCsvField(std::string_view utf8, char* at);

}  // namespace lat

#endif  // LAT_DATA_EXPORT_WRITER_H_

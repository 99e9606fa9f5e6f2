// Writers of an exported table: RFC 4180 CSV, JSON as an array of objects, and JSON Lines (the
// same objects, one a line).
#ifndef LAT_DATA_EXPORT_WRITER_H_
#define LAT_DATA_EXPORT_WRITER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/export_values.h"

namespace lat {

// kXlsx: a workbook (workbook.h), written cell by cell rather than as text.
enum class ExportFormat { kCsv, kJson, kJsonLines, kXlsx };

// The names of the columns every table has before its fields': the record's position, and in a
// table of records of several definitions, the definition's name.
inline constexpr std::string_view kPosKey = "pos";
inline constexpr std::string_view kDefinitionKey = "definition";

// How a table is written.
struct TableStyle {
  TableStyle(ExportFormat table_format = ExportFormat::kCsv)  // NOLINT: a format is a style
      : format(table_format) {}

  bool objects() const {
    return format == ExportFormat::kJson || format == ExportFormat::kJsonLines;
  }

  ExportFormat format;
  bool shown = false;    // the viewer's texts (strings), not the values as stored
  char delimiter = ',';  // of CSV
  bool header = true;    // CSV: the names as the first row
  bool bom = false;      // CSV: a UTF-8 byte order mark before it all
  // Only these columns, in this order, by the names the table's head gives them; empty: all.
  std::vector<std::string> columns;
  // Set by the table: the rows have the position (always, but for a choice of columns without
  // it) and the definition's name (CSV of a list of several definitions).
  bool pos_column = true;
  bool definition_column = false;
};

// The text of an exported table before its rows (the names are the field columns, UTF-8), and
// after.
std::string TableHead(const TableStyle& style, const std::vector<std::string>& names);
std::string TableTail(const TableStyle& style, int64_t rows);

// One row of the table at a time: its cells formatted one after another into one buffer, then
// written in the order of the columns. Allocates nothing once its buffers have grown.
class RowText {
 public:
  RowText(const TableStyle& style, const std::vector<std::string>& names);

  // Adds the columns names[from..] before the last one (a table written as its columns are
  // found keeps "caption" last): the row that RowText(format, names and the last) would be.
  void InsertColumns(const std::vector<std::string>& names, size_t from);

  // A row of absent cells.
  void Start();
  // The name of the row's definition (UTF-8, outliving the writes) for the definition column;
  // Start clears it.
  void SetDefinition(std::string_view utf8) { definition_ = utf8; }
  // The value of a column, as VisitShownValues gives it; nothing for a column < 0 (not chosen).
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
  // in_block bytes as nothing), whose columns rise from value to value (those < 0 left out),
  // written at `at` without a Start, a Value for each and a Write, with the definition
  // SetDefinition gave: `at` has room for HeldMost(layout) bytes. Returns the end.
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
  char* WriteCsvText(const Span& cell, char* at) const;
  char* WriteCell(const FieldDefinition& entry, const ValueLayout::Value& value,
                  const uint8_t* bytes, char* at, CellKind* kind) const;
  char* StartCsvRow(int32_t pos, char* at) const;
  char* EndCsvRow(const char* start, char* at) const;
  char* StartJsonRow(int32_t pos, bool first, char* at) const;
  char* EndJsonRow(char* at) const;
  char* WriteJsonCell(size_t column, CellKind kind, std::string_view text, char* at) const;

  // Room for n more bytes of texts_, which only grows: its first used_ bytes are the row's.
  char* Room(size_t n);

  TableStyle style_;
  std::string_view definition_;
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
// Whether a CSV field of the text must be quoted: it holds the delimiter, a quote, CR or LF.
bool NeedsQuotes(std::string_view utf8, char delimiter = ',');
// Text as a CSV field, quoted when it holds the delimiter, a quote, CR or LF, written at `at`,
// which has room for 2 bytes per byte of text and 2 more; returns the end.
char* WriteCsvField(std::string_view utf8, char* at, char delimiter = ',');

}  // namespace lat

#endif  // LAT_DATA_EXPORT_WRITER_H_

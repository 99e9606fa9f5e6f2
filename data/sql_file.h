// A SQLite file being written: statements run and prepared on one connection. The first failure
// is kept and every later call does nothing, so that a writer checks once, at the end.
#ifndef LAT_DATA_SQL_FILE_H_
#define LAT_DATA_SQL_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lat {

// An identifier for SQL: in double quotes, each double quote doubled.
std::string QuoteName(std::string_view name);

class SqlFile {
 public:
  SqlFile() = default;
  ~SqlFile();
  SqlFile(const SqlFile&) = delete;
  SqlFile& operator=(const SqlFile&) = delete;

  // Opens the file, which must exist as a regular file (a symbolic link is refused), for
  // writing by this connection alone.
  bool Open(const std::string& path);
  // Runs one or more statements that take no values.
  void Run(const std::string& sql);
  // A statement with parameters ?1, ?2 ...; owned by the file, valid until Close. Null after
  // a failure.
  sqlite3_stmt* Prepare(const std::string& sql);
  // Runs a prepared statement with the values bound to it; the next run binds them all again.
  void Step(sqlite3_stmt* statement);
  // Finalizes a statement of Prepare before Close; after Close, or twice, it does nothing.
  void Finalize(sqlite3_stmt* statement);
  // The most parameters one statement may take.
  int MaxParameters() const;
  // Finalizes every statement and closes the file; false when anything failed.
  bool Close();

  bool ok() const { return error_.empty(); }
  // What failed first, in SQLite's words.
  const std::string& error() const { return error_; }

 private:
  void Fail();

  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
  std::string error_;
};

// Rows of one table written many to an INSERT: the start and end of a statement, and the search
// for the place of a row, are shared by the rows of a batch. The values are kept here until
// their batch is written and bound from here, without copies.
class RowBatch {
 public:
  // into: the table and its columns, `"t" (a, b)`; columns: how many it names.
  RowBatch(SqlFile& sql, std::string into, int columns);
  ~RowBatch();
  RowBatch(const RowBatch&) = delete;
  RowBatch& operator=(const RowBatch&) = delete;

  // The values of the row being made, by column from 0; a column given none is NULL.
  void Null(int column) { Slot(column).kind = Kind::kNull; }
  void Integer(int column, int64_t value);
  void Real(int column, double value);
  void Text(int column, std::string_view text) { TextBuffer(column).assign(text); }
  // The text of a column, emptied, to be built in place.
  std::string& TextBuffer(int column);
  // The row is complete; a full batch is written.
  void EndRow();
  // Writes the rows made since the last batch.
  void Flush();
  // Flush, then gives back the memory of the values and the statement until the next row.
  void Release();

 private:
  enum class Kind : uint8_t { kNull, kInteger, kReal, kText };
  struct Value {
    Kind kind = Kind::kNull;
    int64_t integer = 0;
    double real = 0;
    std::string text;
  };

  void Allocate() {
    if (values_.empty()) values_.resize(static_cast<size_t>(rows_ * columns_));
  }
  Value& Slot(int column) {
    Allocate();
    return values_[static_cast<size_t>(row_ * columns_ + column)];
  }
  sqlite3_stmt* Statement(int rows);

  SqlFile& sql_;
  std::string into_;
  int columns_;
  int rows_;     // in a full batch
  int row_ = 0;  // the row being made
  std::vector<Value> values_;
  sqlite3_stmt* full_ = nullptr;  // prepared at the first full batch
};

}  // namespace lat

#endif  // LAT_DATA_SQL_FILE_H_

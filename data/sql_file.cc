#include "data/sql_file.h"

#include <sqlite3.h>

#include <algorithm>

namespace lat {

std::string QuoteName(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

SqlFile::~SqlFile() {
  Close();
}

void SqlFile::Fail() {
  if (!error_.empty()) return;
  error_ = db_ != nullptr ? sqlite3_errmsg(db_) : "SQLite kan ikke starte";
  if (error_.empty()) error_ = "ukjent feil";
}

bool SqlFile::Open(const std::string& path) {
  // One thread writes one connection: no locks around each call, no count of memory in use.
  static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)configured;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    Fail();
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  return true;
}

void SqlFile::Run(const std::string& sql) {
  if (!ok()) return;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
}

sqlite3_stmt* SqlFile::Prepare(const std::string& sql) {
  if (!ok()) return nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &statement, nullptr) != SQLITE_OK) {
    Fail();
    return nullptr;
  }
  statements_.push_back(statement);
  return statement;
}

void SqlFile::Step(sqlite3_stmt* statement) {
  if (!ok() || statement == nullptr) return;
  if (sqlite3_step(statement) != SQLITE_DONE) Fail();
  sqlite3_reset(statement);
}

void SqlFile::Finalize(sqlite3_stmt* statement) {
  // One that Close has finalized already is no longer listed.
  const auto found = std::find(statements_.begin(), statements_.end(), statement);
  if (found == statements_.end()) return;
  statements_.erase(found);
  sqlite3_finalize(statement);
}

int SqlFile::MaxParameters() const {
  return db_ != nullptr ? sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 999;
}

bool SqlFile::Close() {
  for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
  statements_.clear();
  if (db_ != nullptr && sqlite3_close(db_) != SQLITE_OK) Fail();
  db_ = nullptr;
  return ok();
}

// A few dozen rows take nearly all of the gain; more only make longer statements. A wide table
// takes fewer, so that a batch holds at most kValuesPerBatch values.
constexpr int kRowsPerBatch = 64;
constexpr int kValuesPerBatch = 1024;

RowBatch::RowBatch(SqlFile& sql, std::string into, int columns)
    : sql_(sql),
      into_(std::move(into)),
      columns_(std::max(columns, 1)),
      rows_(std::clamp(std::min(sql.MaxParameters(), kValuesPerBatch) / columns_, 1,
                       kRowsPerBatch)) {}

RowBatch::~RowBatch() {
  sql_.Finalize(full_);
}

void RowBatch::Release() {
  Flush();
  sql_.Finalize(full_);
  full_ = nullptr;
  values_ = {};
}

void RowBatch::Integer(int column, int64_t value) {
  Value& slot = Slot(column);
  slot.kind = Kind::kInteger;
  slot.integer = value;
}

void RowBatch::Real(int column, double value) {
  Value& slot = Slot(column);
  slot.kind = Kind::kReal;
  slot.real = value;
}

std::string& RowBatch::TextBuffer(int column) {
  Value& slot = Slot(column);
  slot.kind = Kind::kText;
  slot.text.clear();
  return slot.text;
}

void RowBatch::EndRow() {
  if (++row_ == rows_) Flush();
}

sqlite3_stmt* RowBatch::Statement(int rows) {
  std::string row = "(?";
  for (int c = 1; c < columns_; ++c) row += ", ?";
  row += ")";
  std::string sql = "INSERT INTO " + into_ + " VALUES " + row;
  for (int r = 1; r < rows; ++r) sql += ", " + row;
  return sql_.Prepare(sql);
}

void RowBatch::Flush() {
  if (row_ == 0) return;
  const int rows = row_;
  row_ = 0;
  Allocate();  // for rows ended without a value
  sqlite3_stmt* statement = nullptr;
  if (rows == rows_) {
    if (full_ == nullptr) full_ = Statement(rows);
    statement = full_;
  } else {
    statement = Statement(rows);  // the last rows of the table, or of its columns so far
  }
  if (statement == nullptr) return;
  for (int i = 0; i < rows * columns_; ++i) {
    Value& value = values_[static_cast<size_t>(i)];
    switch (value.kind) {
      case Kind::kInteger:
        sqlite3_bind_int64(statement, i + 1, value.integer);
        break;
      case Kind::kReal:
        sqlite3_bind_double(statement, i + 1, value.real);
        break;
      case Kind::kText:
        sqlite3_bind_text(statement, i + 1, value.text.data(), static_cast<int>(value.text.size()),
                          SQLITE_STATIC);
        break;
      default:
        sqlite3_bind_null(statement, i + 1);
    }
    value.kind = Kind::kNull;  // for the row that takes this place next
  }
  sql_.Step(statement);
  if (statement != full_) sql_.Finalize(statement);
}

}  // namespace lat

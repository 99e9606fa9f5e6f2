#include "viewer/cli/sql_file.h"

#include <sqlite3.h>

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
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW;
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

bool SqlFile::Close() {
  for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
  statements_.clear();
  if (db_ != nullptr && sqlite3_close(db_) != SQLITE_OK) Fail();
  db_ = nullptr;
  return ok();
}

}  // namespace lat

// A SQLite file being written: statements run and prepared on one connection. The first failure
// is kept and every later call does nothing, so that a writer checks once, at the end.
#ifndef LAT_VIEWER_CLI_SQL_FILE_H_
#define LAT_VIEWER_CLI_SQL_FILE_H_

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

}  // namespace lat

#endif  // LAT_VIEWER_CLI_SQL_FILE_H_

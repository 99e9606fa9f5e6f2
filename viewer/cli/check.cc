#include "viewer/cli/check.h"

#include <algorithm>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "data/file_check.h"
#include "data/ordered_work.h"
#include "data/pages_ahead.h"
#include "data/progress.h"
#include "data/record_scan.h"
#include "data/tree_walk.h"
#include "latapi/database_file.h"
#include "viewer/cli/commands.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

// More helpers than this only contend for the system's locks.
constexpr int kPagesThreads = 4;

// ScanPointerRecords, on a thread of its own from the map when a helper pays, else (or when that
// scan could not read the map whole) on the caller's at Found.
class UnreachedScan {
 public:
  explicit UnreachedScan(DatabaseFile& db) : db_(db) {
    const ReadView view = db.View();
    if (FormatThreads() < 1 || !view.ok()) return;
    try {
      thread_ = StartWorkThread([this, view] {
        try {
          whole_ = ScanPointerRecordsInView(view, &found_);
        } catch (const std::bad_alloc&) {
          whole_ = false;  // Found tries again
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: Found scans.
    }
  }
  ~UnreachedScan() {
    if (thread_.joinable()) thread_.join();
  }
  UnreachedScan(const UnreachedScan&) = delete;
  UnreachedScan& operator=(const UnreachedScan&) = delete;

  const std::vector<int32_t>& Found() {
    if (thread_.joinable()) thread_.join();
    if (!whole_) found_ = ScanPointerRecords(db_);
    whole_ = true;
    return found_;
  }

 private:
  DatabaseFile& db_;
  std::thread thread_;
  bool whole_ = false;
  std::vector<int32_t> found_;
};

}  // namespace

int CheckCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  if (int status = HandleCommandLine(kCheckCommand, args, &line, out, err); status >= 0) {
    return status;
  }
  DatabaseFile db;
  if (!OpenForReading(db, line.file, err)) return kExitCannotOpen;
  int64_t problems = 0;
  int64_t visited = 0;
  int64_t unreached = 0;
  {
    // The check reads every record and block of the file: its pages are entered on other
    // cores while the walk runs. One helper even on one CPU: the system enters a piece of
    // pages at a time for less than the walk's faults one page at a time cost.
    PagesAhead pages(db.View(), std::clamp(FormatThreads(), 1, kPagesThreads));
    // The scan for records no link reaches any more reads every byte of the file: on a core of
    // its own while the walk runs, where there is one.
    UnreachedScan scan(db);
    ProgressLine progress("lattisan check", out);
    FileCheck check(db, [&](const std::string& line) {
      progress.BeforeOutput();
      out << line << '\n';
    });
    PositionSet reached(db.AppendPos());
    reached.Insert(0);
    if (check.Start()) {
      TreeWalk walk(db, 0);
      walk.LeaveCursor();  // the check reads the walk's copy of each record alone
      walk.OnRefused([&](const RefusedLink& link) { check.Refused(link); });
      while (walk.Next()) {
        progress.Tick();
        reached.Insert(walk.record().Pos());
        check.Visit(walk.record(), walk.arrival());
      }
    }
    // Records no link reaches any more, which recover brings back.
    for (const int32_t pos : scan.Found()) unreached += reached.Contains(pos) ? 0 : 1;
    check.Finish();
    problems = check.problems();
    visited = check.visited();
  }  // the progress line is gone before the summary
  out << CheckSummary(visited, problems) << '\n';
  if (unreached > 0) out << UnreachedSummary(unreached) << '\n';
  return problems == 0 ? kExitOk : kExitDamaged;
}

}  // namespace lat

#include "viewer/cli/check.h"

#include <algorithm>
#include <string>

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
    for (const int32_t pos : ScanPointerRecords(db)) unreached += reached.Contains(pos) ? 0 : 1;
    check.Finish();
    problems = check.problems();
    visited = check.visited();
  }  // the progress line is gone before the summary
  out << CheckSummary(visited, problems) << '\n';
  if (unreached > 0) out << UnreachedSummary(unreached) << '\n';
  return problems == 0 ? kExitOk : kExitDamaged;
}

}  // namespace lat

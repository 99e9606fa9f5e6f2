#include "viewer/cli/recover.h"

#include <string>
#include <string_view>

#include "data/new_file.h"
#include "data/progress.h"
#include "data/recovered_file.h"
#include "data/recovery.h"
#include "data/tree_walk.h"
#include "latapi/database_file.h"
#include "latapi/value_walk.h"
#include "viewer/cli/commands.h"
#include "viewer/cli/convert.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

bool EndsWith(const Text& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int RecoverCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  if (int status = HandleCommandLine(kRecoverCommand, args, &line, out, err); status >= 0) {
    return status;
  }
  PasswordsShown() = line.flags.count("--passwords") != 0;
  const bool to_sqlite = EndsWith(line.output, ".sqlite");
  if (!to_sqlite && !EndsWith(line.output, ".pdb")) {
    return UsageError(kRecoverCommand, "UT må ende på .sqlite eller .pdb", err);
  }
  if (to_sqlite && !kConvertBuilt) {
    err << "lattisan recover: denne utgaven av programmet er laget uten SQLite\n";
    return kExitUsage;
  }
  DatabaseFile db;
  if (!OpenForReading(db, line.file, err)) return kExitCannotOpen;
  if (const int refused = RefusedOutput(kRecoverCommand, line, db, err); refused >= 0) {
    return refused;
  }
  NewFile file(line.output, line.flags.count("--force") != 0);
  std::string error;
  if (!file.Create()) error = file.error();
  Recovery recovery;
  std::vector<std::string> problems;
  size_t tables = 0;
  if (error.empty()) {
    ProgressLine progress("lattisan recover", out);
    recovery.Run(db, [&](const std::string& problem) { problems.push_back(problem); });
    if (recovery.records().empty() &&
        ExamineTarget(db, 0, db.AppendPos()) != Target::kPointerRecord) {
      progress.BeforeOutput();
      err << "lattisan recover: filen er ingen database: den holder ingen pekerpost\n";
      return kExitDamaged;
    }
    const bool written = to_sqlite
                             ? WriteRecoveredSqlite(db, line.file, recovery, problems,
                                                    file.temporary(), progress, &error, &tables)
                             : WriteRecoveredFile(db, recovery, file.fd(), {}, &error);
    if (written && !file.Publish()) error = file.error();
  }  // the progress line is gone before a message
  if (!error.empty()) {
    err << "lattisan recover: kan ikke skrive " << Shown(line.output) << ": " << error << "\n";
    return kExitDamaged;
  }
  out << "Gjenopprettet: " << recovery.records().size() << " poster, " << recovery.linked()
      << " nådd gjennom lenkene og " << recovery.scanned() << " funnet ved å lete i filen";
  if (!recovery.unplaced().empty()) {
    out << "; " << recovery.unplaced().size()
        << (recovery.unplaced().size() == 1 ? " liste" : " lister") << " uten kjent plass står "
        << (to_sqlite ? "med parent NULL" : "under \"Gjenfunnet\"");
  }
  out << ".\n";
  return kExitOk;
}

}  // namespace lat

#include "viewer/cli/info.h"

#include <string>
#include <utility>

#include "data/progress.h"
#include "data/tree_walk.h"
#include "latapi/database_file.h"
#include "latapi/record_codes.h"
#include "latapi/scan.h"
#include "viewer/cli/commands.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

struct Counts {
  int64_t records = 1;  // the root
  int64_t lists = 0;
  int64_t refused = 0;
  std::vector<std::pair<int32_t, Text>> definitions;
};

Counts CountTree(DatabaseFile& db, std::ostream& out) {
  Counts counts;
  TreeWalk walk(db, 0);
  walk.OnRefused([&](const RefusedLink&) { ++counts.refused; });
  ProgressLine progress("lattisan info", out);
  while (walk.Next()) {
    progress.Tick();
    ++counts.records;
    const Arrival& arrival = walk.arrival();
    if (arrival.via == kRight || arrival.from == 0) ++counts.lists;  // a list's first record
    if (walk.record().ContentKind() == kDefinitionKind) {
      counts.definitions.emplace_back(walk.record().Pos(), db.Datapointer.ReadHeader());
    }
  }
  return counts;
}

// Read past the cursor, which stays where the open put it.
bool RootHasMagic(DatabaseFile& db) {
  PointerRecord root;
  return db.SeekPos(0) == 0 && db.ReadBytes(root.data(), kPointerRecordSize) == 0 &&
         root.HasMagic();
}

}  // namespace

std::vector<Text> VersionLines(DatabaseFile& db) {
  std::vector<Text> lines;
  const int32_t version = ScanForString(db, "Version");
  if (version <= 0 || db.Datapointer.Current.Right() == 0) return lines;
  for (ListWalk list(db, db.Datapointer.Current.Right()); list.Next();) {
    lines.push_back(db.Datapointer.ReadHeader());
  }
  return lines;
}

int InfoCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  if (int status = HandleCommandLine(kInfoCommand, args, &line, out, err); status >= 0) {
    return status;
  }
  DatabaseFile db;
  if (!OpenForReading(db, line.file, err)) return kExitCannotOpen;
  // Counting the records of a file that has no root would report a database that is not there.
  if (ExamineTarget(db, 0, db.AppendPos()) != Target::kPointerRecord) {
    err << "lattisan info: filen er ingen Lattisan-database: den begynner ikke med en rotpost "
           "(se lattisan check)\n";
    return kExitDamaged;
  }
  if (!RootHasMagic(db)) {
    err << "lattisan info: roten mangler kjennetegnet " << kPointerMagic
        << "; filen leses, men skrives aldri (se lattisan check)\n";
  }
  out << "Versjon:\n";
  for (const Text& line : VersionLines(db)) out << "  " << Shown(line) << '\n';
  out << "Størrelse: " << db.FileSize() << " byte"
      << (db.TooLarge() ? " (mer enn formatet tillater; bare de første " +
                              std::to_string(kMaxFileSize) + " byte leses)\n"
                        : "\n");
  const Counts counts = CountTree(db, out);
  out << "Pekerposter: " << counts.records << '\n';
  out << "Lister: " << counts.lists << '\n';
  out << "Definisjoner: " << counts.definitions.size() << '\n';
  for (const auto& [pos, name] : counts.definitions)
    out << "  " << pos << ' ' << Shown(name) << '\n';
  if (counts.refused == 0) return kExitOk;
  err << "lattisan info: " << counts.refused << (counts.refused == 1 ? " lenke" : " lenker")
      << " kunne ikke følges; tallene gjelder det som kunne leses (se lattisan check)\n";
  return kExitDamaged;
}

}  // namespace lat

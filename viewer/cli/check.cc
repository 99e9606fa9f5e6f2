#include "viewer/cli/check.h"

#include <algorithm>
#include <string>

#include "latapi/database_file.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/file_check.h"
#include "viewer/cli/ordered_work.h"
#include "viewer/cli/pages_ahead.h"
#include "viewer/cli/progress.h"
#include "viewer/cli/tree_walk.h"

namespace lat {
namespace {

// More helpers than this only contend for the system's locks.
constexpr int kPagesThreads = 4;

constexpr std::string_view kHelp =
    R"(Leser hele filen slik formatet tillater og melder hvert problem på en linje,
med posisjonen til posten det gjelder: lenker som peker utenfor filen eller ikke
på en pekerpost, lenker der motsatt lenke ikke peker tilbake, løkker, hodeposter
med feil lengde, datablokker som er for korte eller går forbi slutten av filen,
poster med verdier forbi slutten av datablokken (de vises tomme), DefinitionLink
til en definisjon som ikke finnes, og definisjoner der tallene ikke går opp. Til
slutt en linje med antall poster og problemer.

Avslutningskode: 0 filen er hel, 1 fant problemer (eller databasen kan ikke
åpnes), 2 feil bruk.
)";

}  // namespace

std::string CheckSummary(int64_t visited, int64_t problems) {
  std::string text =
      "Sjekket " + std::to_string(visited) + (visited == 1 ? " post: " : " poster: ");
  if (problems == 0) return text + "ingen problemer funnet.";
  return text + std::to_string(problems) + (problems == 1 ? " problem" : " problemer") + " funnet.";
}

const CommandSpec kCheckCommand{"check", "lattisan check FIL", kHelp, false, {}};

int CheckCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  if (int status = HandleCommandLine(kCheckCommand, args, &line, out, err); status >= 0) {
    return status;
  }
  DatabaseFile db;
  if (!OpenForReading(db, line.file, err)) return kExitCannotOpen;
  int64_t problems = 0;
  int64_t visited = 0;
  {
    // The check reads every record and block of the file: its pages are entered on other
    // cores while the walk runs.
    PagesAhead pages(db.View(), std::min(FormatThreads() - 1, kPagesThreads));
    ProgressLine progress("lattisan check", out);
    FileCheck check(db, [&](const std::string& line) {
      progress.BeforeOutput();
      out << line << '\n';
    });
    if (check.Start()) {
      TreeWalk walk(db, 0);
      walk.LeaveCursor();  // the check reads the walk's copy of each record alone
      walk.OnRefused([&](const RefusedLink& link) { check.Refused(link); });
      while (walk.Next()) {
        progress.Tick();
        check.Visit(walk.record(), walk.arrival());
      }
    }
    check.Finish();
    problems = check.problems();
    visited = check.visited();
  }  // the progress line is gone before the summary
  out << CheckSummary(visited, problems) << '\n';
  return problems == 0 ? kExitOk : kExitDamaged;
}

}  // namespace lat

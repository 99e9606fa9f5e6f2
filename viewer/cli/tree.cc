#include "viewer/cli/tree.h"

#include <charconv>
#include <limits>
#include <string>

#include "latapi/database_file.h"
#include "viewer/cli/definition_cache.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/progress.h"
#include "viewer/cli/tree_walk.h"

namespace lat {
namespace {

constexpr std::string_view kOptions[] = {"--depth"};

constexpr std::string_view kHelp =
    R"(Skriver posttreet under roten (eller under posten på POS) i den rekkefølgen
et navnesøk går gjennom det: en post, hele underlisten dens, så posten under.
Én linje per post, rykket inn to blanke per nivå: posisjon, innholdstype og
teksten visningsprogrammet viser (feltene for en post med definisjon).

  POS         byteposisjonen til en post; treet er da underlisten til posten.
  --depth N   høyst N nivåer med underlister under den første listen (0: bare den).

Avslutningskode: 0 vellykket, 1 databasen kan ikke åpnes eller lenker kunne ikke
følges (se lattisan check), 2 feil bruk.
)";

int32_t ReadDepth(const CommandLine& line, bool* ok) {
  int32_t depth = std::numeric_limits<int32_t>::max();
  *ok = true;
  if (auto given = line.options.find("--depth"); given != line.options.end()) {
    *ok = ParseNumber(given->second, &depth) && depth >= 0;
  }
  return depth;
}

// "<position> <content kind> ", in one piece: every line of the tree starts with it.
void AppendHead(const PointerRecord& record, std::string* out) {
  char head[32];
  char* end = std::to_chars(head, head + 12, record.Pos()).ptr;
  *end++ = ' ';
  end = std::to_chars(end, end + 12, record.ContentKind()).ptr;
  *end++ = ' ';
  out->append(head, end);
}

}  // namespace

const CommandSpec kTreeCommand{"tree", "lattisan tree FIL [POS] [--depth N]", kHelp, true,
                               kOptions};

int TreeCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  if (int status = HandleCommandLine(kTreeCommand, args, &line, out, err); status >= 0) {
    return status;
  }
  bool depth_ok = false;
  const int32_t depth = ReadDepth(line, &depth_ok);
  if (!depth_ok) return UsageError(kTreeCommand, "--depth er ikke et heltall >= 0", err);
  DatabaseFile db;
  if (!OpenForReading(db, line.file, err)) return kExitCannotOpen;
  const int32_t start = line.position.value_or(0);
  if (!LoadPosition(db, kTreeCommand, start, err)) return kExitUsage;

  TreeWalk walk(db, start, depth);
  int64_t refused = 0;
  walk.OnRefused([&](const RefusedLink&) { ++refused; });
  DefinitionCache definitions;
  ProgressLine progress("lattisan tree", out);
  BatchedOutput output(&progress, out);
  std::string& text = output.text();
  while (walk.Next()) {
    progress.Tick();
    const PointerRecord& record = walk.record();
    text.append(2 * static_cast<size_t>(walk.arrival().level), ' ');
    AppendHead(record, &text);
    const size_t caption = text.size();
    AppendViewerCaption(db, definitions, &text);
    ConvertToUtf8(&text, true, caption);
    text += '\n';
    output.LineDone();
  }
  output.Flush();
  if (refused == 0) return kExitOk;
  err << "lattisan tree: " << refused << (refused == 1 ? " lenke" : " lenker")
      << " kunne ikke følges; treet er ikke helt (se lattisan check)\n";
  return kExitDamaged;
}

}  // namespace lat

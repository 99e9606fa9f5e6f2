#include "viewer/cli/tree.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>

#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/values.h"
#include "viewer/cli/definition_cache.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/ordered_work.h"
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
void AppendHead(int32_t pos, int32_t kind, std::string* out) {
  char head[32];
  char* end = std::to_chars(head, head + 12, pos).ptr;
  *end++ = ' ';
  end = std::to_chars(end, end + 12, kind).ptr;
  *end++ = ' ';
  out->append(head, end);
}

// Lines of the tree as the walk collects them, formatted on another thread.
struct TreeChunk {
  static constexpr size_t kLines = 4096;
  // The spaces a chunk's lines may begin with in all: a tree thousands deep gives lines of
  // thousands of spaces, and the chunks in flight must stay small all the same.
  static constexpr size_t kIndent = size_t{1} << 20;

  struct Line {
    int32_t pos;
    int32_t kind;
    int32_t level;
    const ValueLayout* layout;  // null: the caption is texts[from, to)
    const std::vector<FieldDefinition>* fields;
    int64_t at;  // >= 0: the values lie in the file's view from here; else they are bytes[from, to)
    size_t from;
    size_t to;
  };

  std::vector<Line> lines;
  std::string bytes;  // values read in one piece
  std::string texts;  // captions made by the walk, Windows-1252
  std::string out;    // the formatted lines, UTF-8
  size_t indent = 0;  // the spaces of the lines
  bool cut = false;   // out ends before a line whose values the file no longer held

  void Clear() {
    lines.clear();
    indent = 0;
    bytes.clear();
    texts.clear();
  }
};

// Whether the formatting thread can copy values of `length` bytes at `at` from the view itself,
// as ValueWalk would have read them in one piece.
bool InView(const ReadView& view, int64_t at, size_t length) {
  return length > 0 && length <= ValueWalk::kHeldSize && at >= 0 &&
         static_cast<int64_t>(length) <= view.size() - at;
}

// The walk's record into the chunk: where its values lie when the formatting thread can copy
// them from the view, else the values themselves, else its caption. The cursor is loaded only
// for what reads the record from there.
void Collect(DatabaseFile& db, const ReadView& view, DefinitionCache& definitions,
             const TreeWalk& walk, TreeChunk& chunk) {
  const PointerRecord& record = walk.record();
  TreeChunk::Line line{
      record.Pos(), record.ContentKind(), walk.arrival().level, nullptr, nullptr, -1, 0, 0};
  const int32_t link = record.DefinitionLink();
  if (link != 0 && !definitions.Holds(link)) {
    walk.LoadCursor();
    definitions.Select(db);
  }
  if (definitions.Holds(link) && definitions.layout().loaded()) {
    line.layout = &definitions.layout();
    line.fields = definitions.kept_fields();
    line.from = chunk.bytes.size();
    const int64_t at = PayloadPos(record.DataLink());
    if (InView(view, at, line.layout->held_length())) {
      line.at = at;
    } else {
      walk.LoadCursor();
      if (!CopyHeldValues(db, definitions, &chunk.bytes)) line.layout = nullptr;
    }
    line.to = chunk.bytes.size();
  }
  if (line.layout == nullptr) {
    walk.LoadCursor();
    line.from = chunk.texts.size();
    AppendViewerCaption(db, definitions, &chunk.texts);
    line.to = chunk.texts.size();
  }
  chunk.lines.push_back(line);
  chunk.indent += 2 * static_cast<size_t>(line.level);
}

// A file cut under the walk ends the lines before the first whose values it no longer holds.
void Format(const ReadView& view, TreeChunk& chunk) {
  std::array<uint8_t, ValueWalk::kHeldSize + ValueLayout::kReadWidth> held;
  std::string& text = chunk.out;
  text.clear();
  chunk.cut = false;
  for (const TreeChunk::Line& line : chunk.lines) {
    const uint8_t* values = reinterpret_cast<const uint8_t*>(chunk.bytes.data()) + line.from;
    if (line.at >= 0) {
      const size_t length = line.layout->held_length();
      if (!view.Copy(line.at, held.data(), static_cast<int64_t>(length))) {
        chunk.cut = true;
        return;
      }
      std::fill_n(held.data() + length, ValueLayout::kReadWidth, 0);
      values = held.data();
    }
    text.append(2 * static_cast<size_t>(line.level), ' ');
    AppendHead(line.pos, line.kind, &text);
    const size_t caption = text.size();
    if (line.layout != nullptr) {
      AppendHeldSummary(*line.layout, *line.fields, values, &text);
    } else {
      text.append(chunk.texts, line.from, line.to - line.from);
    }
    ConvertToUtf8(&text, true, caption);
    text += '\n';
  }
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
  walk.LeaveCursor();
  int64_t refused = 0;
  walk.OnRefused([&](const RefusedLink&) { ++refused; });
  DefinitionCache definitions;
  const ReadView view = db.View();
  bool cut = false;  // the file was cut under the walk: the lines end where it was
  ProgressLine progress("lattisan tree", out);
  OrderedWork<TreeChunk> work(
      FormatThreads(), [&view](TreeChunk& chunk) { Format(view, chunk); },
      [&](TreeChunk& chunk) {
        if (cut) return;
        progress.BeforeOutput();
        out.write(chunk.out.data(), static_cast<std::streamsize>(chunk.out.size()));
        cut = chunk.cut;
      });
  TreeChunk* chunk = &work.Next();
  chunk->Clear();
  while (walk.Next()) {
    progress.Tick();
    Collect(db, view, definitions, walk, *chunk);
    if (chunk->lines.size() < TreeChunk::kLines && chunk->indent < TreeChunk::kIndent) continue;
    work.Submit();
    chunk = &work.Next();
    chunk->Clear();
  }
  work.Submit();
  work.Finish();
  if (cut) ++refused;  // the link to the first record it cut off
  if (refused == 0) return kExitOk;
  err << "lattisan tree: " << refused << (refused == 1 ? " lenke" : " lenker")
      << " kunne ikke følges; treet er ikke helt (se lattisan check)\n";
  return kExitDamaged;
}

}  // namespace lat

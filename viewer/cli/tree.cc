#include "viewer/cli/tree.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>

#include "data/definition_cache.h"
#include "data/ordered_work.h"
#include "data/progress.h"
#include "data/tree_walk.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/values.h"
#include "viewer/cli/commands.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

int32_t ReadDepth(const CommandLine& line, bool* ok) {
  int32_t depth = std::numeric_limits<int32_t>::max();
  *ok = true;
  if (auto given = line.options.find("--depth"); given != line.options.end()) {
    *ok = ParseNumber(given->second, &depth) && depth >= 0;
  }
  return depth;
}

// Levels deeper than this are not indented further: their lines start with the level in
// brackets, within the same width. A chain of sub-lists thousands deep would otherwise print
// spaces growing with the square of its depth.
constexpr int32_t kIndentedLevels = 32;

size_t IndentWidth(int32_t level) {
  return 2 * static_cast<size_t>(std::min(level, kIndentedLevels));
}

// Two blanks a level, or "[level]" and blanks to the same width.
void AppendIndent(int32_t level, std::string* out) {
  const size_t width = IndentWidth(level);
  const size_t at = out->size();
  if (level > kIndentedLevels) {
    *out += '[';
    char digits[12];
    out->append(digits, std::to_chars(digits, digits + sizeof digits, level).ptr);
    *out += ']';
  }
  out->append(width - (out->size() - at), ' ');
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

// Lines of the tree as the walk collects them, formatted on another thread. The walk writes a
// line for each record into memory the formatting threads read afterwards, on other cores: so
// that line is kept to 16 bytes, what most records need, and the rest lies beside it.
struct TreeChunk {
  static constexpr size_t kLines = 4096;
  // The spaces a chunk's lines may begin with in all, so that the chunks in flight stay small
  // whatever the lines hold.
  static constexpr size_t kIndent = size_t{1} << 20;

  struct Line {
    int32_t pos;
    int32_t kind;
    int32_t level;
    // >= 0: the values lie in the file's view from here, in the layout of the line's definition;
    // else the line's caption is special[-1 - at].
    int32_t at;
  };
  // The definition of the lines from `first` on, until the next.
  struct Definition {
    size_t first;
    const ValueLayout* layout;
    const std::vector<FieldDefinition>* fields;
  };
  // A record whose values the walk read itself (layout set: the values are bytes[from, to)),
  // or whose caption it made (no layout: texts[from, to)).
  struct Special {
    const ValueLayout* layout;
    const std::vector<FieldDefinition>* fields;
    size_t from;
    size_t to;
  };

  std::vector<Line> lines;
  std::vector<Definition> definitions;
  std::vector<Special> special;
  std::string bytes;  // values read in one piece
  std::string texts;  // captions made by the walk, Windows-1252
  std::string out;    // the formatted lines, UTF-8
  size_t indent = 0;  // the spaces of the lines
  bool cut = false;   // out ends before a line whose values the file no longer held

  void Clear() {
    lines.clear();
    definitions.clear();
    special.clear();
    indent = 0;
    bytes.clear();
    texts.clear();
  }
  void Add(const Line& line) {
    lines.push_back(line);
    indent += IndentWidth(line.level);
  }
  // The line's values are to be read from the view in this definition.
  void AddInView(Line line, const ValueLayout* layout, const std::vector<FieldDefinition>* fields) {
    if (definitions.empty() || definitions.back().layout != layout) {
      definitions.push_back({lines.size(), layout, fields});
    }
    Add(line);
  }
  void AddSpecial(Line line, const Special& caption) {
    line.at = -1 - static_cast<int32_t>(special.size());
    special.push_back(caption);
    Add(line);
  }
};

// Whether the formatting thread can copy values of `length` bytes at `at` from the view itself,
// with their block's header, as ValueWalk would have read them in one piece.
bool InView(const ReadView& view, int64_t at, size_t length) {
  return length > 0 && length <= ValueWalk::kHeldSize && at > kBlockHeaderSize &&
         static_cast<int64_t>(length) <= view.size() - at;
}

// The walk's record into the chunk: where its values lie when the formatting thread can copy
// them from the view, else the values themselves, else its caption. The cursor is loaded only
// for what reads the record from there.
void Collect(DatabaseFile& db, const ReadView& view, DefinitionCache& definitions,
             const TreeWalk& walk, TreeChunk& chunk) {
  const PointerRecord& record = walk.record();
  TreeChunk::Line line{record.Pos(), record.ContentKind(), walk.arrival().level, 0};
  const int32_t link = record.DefinitionLink();
  if (link != 0 && !definitions.Holds(link)) {
    walk.LoadCursor();
    definitions.Select(db);
  }
  if (definitions.Holds(link) && definitions.layout().loaded()) {
    const ValueLayout* layout = &definitions.layout();
    const int32_t at = PayloadPos(record.DataLink());
    if (InView(view, at, layout->held_length())) {
      line.at = at;
      chunk.AddInView(line, layout, definitions.kept_fields());
      return;
    }
    walk.LoadCursor();
    const size_t from = chunk.bytes.size();
    if (CopyHeldValues(db, definitions, &chunk.bytes)) {
      chunk.AddSpecial(line, {layout, definitions.kept_fields(), from, chunk.bytes.size()});
      return;
    }
  }
  walk.LoadCursor();
  const size_t from = chunk.texts.size();
  AppendViewerCaption(db, definitions, &chunk.texts);
  chunk.AddSpecial(line, {nullptr, nullptr, from, chunk.texts.size()});
}

// A file cut under the walk ends the lines before the first whose values it no longer holds.
void Format(const ReadView& view, TreeChunk& chunk) {
  // The block's header, then the values.
  std::array<uint8_t, kBlockHeaderSize + ValueWalk::kHeldSize + ValueLayout::kReadWidth> block;
  std::string& text = chunk.out;
  text.clear();
  chunk.cut = false;
  auto definition = chunk.definitions.cbegin();
  for (size_t i = 0; i < chunk.lines.size(); ++i) {
    const TreeChunk::Line& line = chunk.lines[i];
    const ValueLayout* layout = nullptr;
    const std::vector<FieldDefinition>* fields = nullptr;
    const uint8_t* values = block.data() + kBlockHeaderSize;
    int64_t in_block = std::numeric_limits<int64_t>::max();  // the walk held them whole
    const TreeChunk::Special* special = nullptr;
    if (line.at >= 0) {
      while (definition + 1 != chunk.definitions.cend() && (definition + 1)->first <= i) {
        ++definition;
      }
      layout = definition->layout;
      fields = definition->fields;
      const size_t length = layout->held_length();
      if (!view.Copy(line.at - kBlockHeaderSize, block.data(),
                     kBlockHeaderSize + static_cast<int64_t>(length))) {
        chunk.cut = true;
        return;
      }
      std::fill_n(block.data() + kBlockHeaderSize + length, ValueLayout::kReadWidth, 0);
      in_block = ValuesInBlock(DecodeFixed32(block.data()));
    } else {
      special = &chunk.special[static_cast<size_t>(-1 - line.at)];
      layout = special->layout;
      fields = special->fields;
      // from counts in bytes only for values; a caption's lies in texts.
      if (layout != nullptr) {
        values = reinterpret_cast<const uint8_t*>(chunk.bytes.data()) + special->from;
      }
    }
    AppendIndent(line.level, &text);
    AppendHead(line.pos, line.kind, &text);
    const size_t caption = text.size();
    if (layout != nullptr) {
      AppendHeldSummary(*layout, *fields, values, &text, in_block);
    } else {
      text.append(chunk.texts, special->from, special->to - special->from);
    }
    ConvertToUtf8(&text, true, caption);
    text += '\n';
  }
}

}  // namespace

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
  bool cut = false;     // the file was cut under the walk: the lines end where it was
  bool failed = false;  // the output takes no more: the walk ends, the program tells why
  ProgressLine progress("lattisan tree", out);
  OrderedWork<TreeChunk> work(
      FormatThreads(), [&view](TreeChunk& chunk) { Format(view, chunk); },
      [&](TreeChunk& chunk) {
        if (cut || failed) return;
        progress.BeforeOutput();
        out.write(chunk.out.data(), static_cast<std::streamsize>(chunk.out.size()));
        cut = chunk.cut;
        failed = !out;
      });
  TreeChunk* chunk = &work.Next();
  chunk->Clear();
  while (!failed && walk.Next()) {
    progress.Tick();
    Collect(db, view, definitions, walk, *chunk);
    if (chunk->lines.size() < TreeChunk::kLines && chunk->indent < TreeChunk::kIndent) continue;
    work.Submit();
    chunk = &work.Next();
    chunk->Clear();
  }
  work.Submit();
  work.Finish();
  if (failed || !out.flush()) return kExitDamaged;
  if (cut) ++refused;  // the link to the first record it cut off
  if (refused == 0) return kExitOk;
  err << "lattisan tree: " << refused << (refused == 1 ? " lenke" : " lenker")
      << " kunne ikke følges; treet er ikke helt (se lattisan check)\n";
  return kExitDamaged;
}

}  // namespace lat

#include "data/list_table.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "data/column_names.h"
#include "data/definition_cache.h"
#include "data/export_writer.h"
#include "data/ordered_work.h"
#include "data/output_text.h"
#include "data/progress.h"
#include "data/tree_walk.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/read_view.h"
#include "latapi/record_codes.h"
#include "latapi/values.h"

namespace lat {
namespace {

constexpr std::string_view kCaptionKey = "caption";

// The columns of the shown values of a definition, and, when the definition is kept and its
// values are read in one piece, what a formatting thread needs to format them from a copy.
struct DefinitionColumns {
  std::string name;              // of the definition, UTF-8
  std::vector<int32_t> columns;  // -1: not chosen
  bool rising = true;  // each column after the one before: the row is written as it is read
  const ValueLayout* layout = nullptr;
  const std::vector<FieldDefinition>* fields = nullptr;
};

// The columns of the table, and for each definition met (by DefinitionLink) the column of
// each of its shown fields. A name a definition holds twice makes two columns.
class ExportTable {
 public:
  // The cursor's record, from the first pass over the list.
  void Add(DatabaseFile& db, DefinitionCache& definitions) {
    if (!definitions.Select(db)) {
      caption_ = true;
      return;
    }
    const int32_t link = db.Datapointer.Current.DefinitionLink();
    if (link == added_) return;  // the records of a list mostly share one definition
    added_ = link;
    // No structured binding: clang 14 cannot capture one in the lambda below.
    const auto inserted = layouts_.try_emplace(link);
    if (!inserted.second) return;
    DefinitionColumns& layout = inserted.first->second;
    const size_t held = definitions.layout().held_length();
    if (definitions.kept_fields() != nullptr && held > 0 && held <= ValueWalk::kHeldSize) {
      layout.layout = &definitions.layout();
      layout.fields = definitions.kept_fields();
    }
    layout.name = DefinitionName(db, link);
    std::map<Text, int32_t> seen;
    ForEachShownEntry(db, [&](const FieldDefinition& entry) {
      const Text name = entry.FieldName();
      const Key key{name, ++seen[name]};
      auto [column, fresh] = keys_.try_emplace(key, static_cast<int32_t>(columns_.size()));
      if (fresh) {
        columns_.push_back(key);
        names_.push_back(taken_.ClaimField(key.first, key.second));
      }
      layout.rising =
          layout.rising && (layout.columns.empty() || column->second > layout.columns.back());
      layout.columns.push_back(column->second);
    });
  }

  // The names, UTF-8, each once, neither of them "pos" nor "caption" but the last column of
  // records without definition. A table of no field gets that column too.
  std::vector<std::string> Names() const {
    return chosen_ ? chosen_names_ : NamesWith(caption_column() >= 0);
  }
  // The names of the columns known so far and "caption" after them: a JSON table written as
  // its columns are found. A column's name depends only on those before it.
  std::vector<std::string> NamesSoFar() const { return NamesWith(true); }
  size_t columns() const { return columns_.size(); }
  // The names of the columns, without "caption".
  const std::vector<std::string>& column_names() const { return names_; }

  int32_t caption_column() const {
    if (chosen_) return chosen_caption_;
    return caption_ || columns_.empty() ? static_cast<int32_t>(columns_.size()) : -1;
  }
  // How many definitions the records have.
  size_t definitions() const { return layouts_.size(); }

  // Only the columns named (by Names() and the style's leading columns), in that order; false,
  // with the name in *unknown, for a name the table has not. Once the table is complete.
  bool Choose(TableStyle& style, std::string* unknown) {
    const std::vector<std::string> all = Names();
    std::map<std::string_view, int32_t> index;
    for (size_t i = 0; i < all.size(); ++i) index.try_emplace(all[i], static_cast<int32_t>(i));
    std::vector<int32_t> chosen_of(all.size(), -1);
    const bool definition = style.definition_column;
    style.pos_column = style.definition_column = false;
    for (const std::string& name : style.columns) {
      if (name == kPosKey) {
        style.pos_column = true;
      } else if (name == kDefinitionKey && definition) {
        style.definition_column = true;
      } else if (auto found = index.find(name); found != index.end()) {
        int32_t& to = chosen_of[static_cast<size_t>(found->second)];
        if (to >= 0) continue;
        to = static_cast<int32_t>(chosen_names_.size());
        chosen_names_.push_back(name);
      } else {
        *unknown = name;
        return false;
      }
    }
    const int32_t caption = caption_column();
    chosen_caption_ = caption >= 0 ? chosen_of[static_cast<size_t>(caption)] : -1;
    for (auto& [link, layout] : layouts_) {
      int32_t last = -1;
      layout.rising = true;
      for (int32_t& column : layout.columns) {
        column = chosen_of[static_cast<size_t>(column)];
        if (column < 0) continue;
        layout.rising = layout.rising && column > last;
        last = column;
      }
    }
    chosen_ = true;
    return true;
  }
  const DefinitionColumns* LayoutOf(int32_t link) const {
    if (link == found_link_) return found_;
    auto found = layouts_.find(link);
    found_link_ = link;
    found_ = found == layouts_.end() ? nullptr : &found->second;
    return found_;
  }

 private:
  using Key = std::pair<Text, int32_t>;

  std::vector<std::string> NamesWith(bool caption) const {
    std::vector<std::string> names = names_;
    if (caption) names.emplace_back(kCaptionKey);
    return names;
  }

  // Each column is named as it comes: a name depends only on the names before it.
  static UniqueNames Reserved() {
    UniqueNames taken;
    for (std::string_view reserved : {kPosKey, kDefinitionKey, kCaptionKey}) taken.Take(reserved);
    return taken;
  }

  // The name of the definition at link, UTF-8; the cursor is left on the record it was on.
  static std::string DefinitionName(DatabaseFile& db, int32_t link) {
    const PointerRecord here = db.Datapointer.Current;
    std::string name;
    if (ExamineTarget(db, link, db.AppendPos()) == Target::kPointerRecord) {
      name = db.Datapointer.ReadHeader();
      ConvertToUtf8(&name, false);
    }
    db.Datapointer.Current = here;
    return name;
  }

  // The entries WalkShownValues visits, without reading values.
  template <typename Visit>
  static void ForEachShownEntry(const DatabaseFile& db, Visit&& visit) {
    const DefinitionBuffer& buffer = db.DefinitionBuffer;
    const int32_t count = (buffer.OwnFieldCount + buffer.InheritedFieldCount) % 256;
    for (int32_t i = 0; i < count; ++i) {
      FieldDefinition entry;
      GetField(db, static_cast<uint8_t>(i), &entry);
      if (entry.FieldType() != kParentReferenceType && entry.Hidden() == 0) visit(entry);
    }
  }

  std::map<Key, int32_t> keys_;
  std::vector<Key> columns_;
  UniqueNames taken_ = Reserved();
  std::vector<std::string> names_;                          // of columns_, in UTF-8
  std::unordered_map<int32_t, DefinitionColumns> layouts_;  // node addresses stay put
  int32_t added_ = 0;                                       // the DefinitionLink Add met last
  // The link LayoutOf was asked for last, and its answer: the table is complete by then.
  mutable int32_t found_link_ = 0;
  mutable const DefinitionColumns* found_ = nullptr;
  bool caption_ = false;
  // Set by Choose.
  bool chosen_ = false;
  std::vector<std::string> chosen_names_;
  int32_t chosen_caption_ = -1;
};

// Rows of the table as the walk collects them, formatted on another thread.
struct RowChunk {
  static constexpr size_t kRows = 4096;
  // Cells a CSV chunk holds at most: every row has a cell for every column of the table, and a
  // list of many definitions gives tens of thousands of columns.
  static constexpr size_t kCsvCells = size_t{1} << 20;

  // A record of the table. With values, its values lie in one piece at `at` in the file and the
  // thread that formats the row copies them from the view; without, the row is pieces[at], made
  // on the walk's thread (kUnresolved: not yet, in the first pass of a table in two).
  struct Row {
    int32_t pos;
    int32_t at;
    const DefinitionColumns* values;
  };
  static constexpr int32_t kUnresolved = -1;

  // What the walk's thread made of a record: its values copied, its caption, or its whole row.
  struct Piece {
    enum Kind : uint8_t { kHeld, kCaption, kWritten };
    Kind kind;
    const std::vector<int32_t>* columns;  // of kHeld, with the layout and fields of its values
    const ValueLayout* layout;
    const std::vector<FieldDefinition>* fields;
    const std::string* definition;  // of kHeld: the definition's name
    size_t from;                    // bytes[from, to) for kHeld, texts[from, to) for the others
    size_t to;
  };

  // Set by the walk for each chunk.
  const TableStyle* style = nullptr;
  const ReadView* view = nullptr;
  const std::vector<std::string>* names = nullptr;
  std::vector<std::string> names_so_far;  // a table written in one pass: names points here
  int32_t caption_column = -1;
  bool first = false;  // holds the table's first row
  // Formatting leaves the chunk alone: its rows wait for the table's columns (defer), or out
  // holds them already (done).
  bool defer = false;
  bool done = false;

  std::vector<Row> rows;
  std::vector<Piece> pieces;
  std::string bytes;
  std::string texts;

  // Set by the thread that formats.
  std::string out;
  size_t written = 0;  // the rows in out
  // The values of a row could not be copied (the file was cut meanwhile): out ends before it.
  bool cut = false;
  std::optional<RowText> row;  // made on the thread that formats
  size_t row_names = 0;        // the names row was made with
  size_t out_size = 0;         // of the last out, made room for at once the next time

  void Clear() {
    rows.clear();
    pieces.clear();
    bytes.clear();
    texts.clear();
    defer = false;
    done = false;
  }
};

// A chunk of the first pass of a table in two: its rows, and, when they could be formatted
// before the table's columns were all known, their text and the number of columns it was
// written for (0: not formatted).
struct EarlyChunk {
  std::vector<RowChunk::Row> rows;
  std::string out;
  size_t names = 0;
  size_t written = 0;
  bool cut = false;
};

// What the first pass holds at most, text and rows together, waiting for the table's head: the
// columns of most lists are known from their first record, and their rows are then formatted
// while the walk goes on. Past it the first pass only learns the columns, and the second one
// walks the list again from the first record not held.
constexpr size_t kHeldAtMost = size_t{16} << 20;
size_t held_at_most = kHeldAtMost;

// The records of the first pass past what it held: the first of them, and how many there are.
struct LaterRecords {
  int32_t first = 0;
  int64_t count = 0;
};

size_t RowsAtMost(const TableStyle& style, size_t names) {
  return !style.objects()
             ? std::clamp<size_t>(RowChunk::kCsvCells / (names + 1), 1, RowChunk::kRows)
             : RowChunk::kRows;
}

// The cells of the cursor's record, read through db.
void FillRow(DatabaseFile& db, DefinitionCache& definitions, const DefinitionColumns* values,
             int32_t caption, RowText& row) {
  row.Start();
  if (values == nullptr) {
    if (caption < 0) return;
    std::string text;
    AppendViewerCaption(db, definitions, &text);
    ConvertToUtf8(&text, false);
    row.Text(caption, text);
    return;
  }
  row.SetDefinition(values->name);
  const std::vector<int32_t>& columns = values->columns;
  size_t k = 0;
  VisitShownValues(
      db, definitions.layout(),
      [&](const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes) {
        if (k < columns.size()) row.Value(columns[k++], entry, value, bytes);
      });
}

// The cursor's record as a row whose values the formatting thread copies from the view, when
// they lie in one piece inside it; else a row to be made on the walk's thread.
RowChunk::Row WalkRow(DatabaseFile& db, DefinitionCache& definitions, const ExportTable& table,
                      const ReadView& view) {
  const PointerRecord& record = db.Datapointer.Current;
  const DefinitionColumns* values =
      definitions.Select(db) ? table.LayoutOf(record.DefinitionLink()) : nullptr;
  if (values != nullptr && values->layout != nullptr) {
    const int32_t at = PayloadPos(record.DataLink());
    const auto length = static_cast<int64_t>(values->layout->held_length());
    // The block's header is copied with the values: at is past a header.
    if (at > kBlockHeaderSize && int64_t{at} + length <= view.size()) {
      return {record.Pos(), at, values};
    }
  }
  return {record.Pos(), RowChunk::kUnresolved, nullptr};
}

// The row of the cursor's record made on the walk's thread: its values copied when another
// thread can format them, else its caption or its whole row.
RowChunk::Row CollectFromCursor(DatabaseFile& db, DefinitionCache& definitions,
                                const ExportTable& table, RowText& here, RowChunk& chunk) {
  const int32_t pos = db.Datapointer.Current.Pos();
  const DefinitionColumns* values = nullptr;
  if (definitions.Select(db)) values = table.LayoutOf(db.Datapointer.Current.DefinitionLink());
  const std::vector<int32_t>* columns = values != nullptr ? &values->columns : nullptr;
  RowChunk::Piece piece{RowChunk::Piece::kHeld,
                        columns,
                        nullptr,
                        nullptr,
                        values != nullptr ? &values->name : nullptr,
                        chunk.bytes.size(),
                        0};
  if (values != nullptr && CopyHeldValues(db, definitions, &chunk.bytes)) {
    piece.layout = &definitions.layout();
    piece.fields = definitions.kept_fields();
    piece.to = chunk.bytes.size();
  } else if (values == nullptr && table.caption_column() >= 0) {
    piece.kind = RowChunk::Piece::kCaption;
    piece.from = chunk.texts.size();
    AppendViewerCaption(db, definitions, &chunk.texts);
    ConvertToUtf8(&chunk.texts, false, piece.from);
    piece.to = chunk.texts.size();
  } else {
    piece.kind = RowChunk::Piece::kWritten;
    piece.from = chunk.texts.size();
    FillRow(db, definitions, values, table.caption_column(), here);
    here.Write(pos, chunk.first && chunk.rows.empty(), &chunk.texts);
    piece.to = chunk.texts.size();
  }
  chunk.pieces.push_back(piece);
  return {pos, static_cast<int32_t>(chunk.pieces.size() - 1), nullptr};
}

// The shown values held in one piece, into their columns of row; those past the first
// in_block bytes show as nothing.
void AddHeld(RowText& row, const ValueLayout& layout, const std::vector<FieldDefinition>& fields,
             const std::vector<int32_t>& columns, const uint8_t* held,
             int64_t in_block = std::numeric_limits<int64_t>::max()) {
  size_t k = 0;
  VisitHeldValues(
      layout, fields, held,
      [&](const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes) {
        if (k < columns.size()) row.Value(columns[k++], entry, value, bytes);
      },
      in_block);
}

// The text of a chunk as it is formatted: out is kept longer than its text, so that a row makes
// room for its longest text without that room being filled first each time. It starts as long
// as the chunk's last text and a little more (*last_size), which it sets at the end.
class ChunkText {
 public:
  ChunkText(std::string& out, size_t* last_size) : out_(out), last_size_(last_size) {
    out_.clear();
    out_.resize(std::max(*last_size + *last_size / 8, size_t{64} << 10));
  }
  ~ChunkText() {
    out_.resize(used_);
    *last_size_ = used_;
  }
  ChunkText(const ChunkText&) = delete;
  ChunkText& operator=(const ChunkText&) = delete;

  char* Room(size_t n) {
    if (out_.size() - used_ < n) out_.resize(std::max(2 * out_.size(), used_ + n));
    return out_.data() + used_;
  }
  void Done(const char* end) { used_ = static_cast<size_t>(end - out_.data()); }

 private:
  std::string& out_;
  size_t* last_size_;
  size_t used_ = 0;
};

void Format(RowChunk& chunk) {
  if (chunk.defer || chunk.done) return;
  if (!chunk.row || chunk.row_names != chunk.names->size()) {
    chunk.row.emplace(*chunk.style, *chunk.names);
    chunk.row_names = chunk.names->size();
  }
  RowText& row = *chunk.row;
  chunk.written = 0;
  chunk.cut = false;
  ChunkText out(chunk.out, &chunk.out_size);
  // The block's header, then the values.
  std::array<uint8_t, kBlockHeaderSize + ValueWalk::kHeldSize + ValueLayout::kReadWidth> copied;
  const uint8_t* const held = copied.data() + kBlockHeaderSize;
  for (const RowChunk::Row& r : chunk.rows) {
    const bool first = chunk.first && chunk.written == 0;
    if (r.values != nullptr) {
      const DefinitionColumns& values = *r.values;
      const ValueLayout& layout = *values.layout;
      const size_t length = layout.held_length();
      if (!chunk.view->Copy(r.at - kBlockHeaderSize, copied.data(),
                            kBlockHeaderSize + static_cast<int64_t>(length))) {
        chunk.cut = true;
        return;
      }
      std::fill_n(copied.data() + kBlockHeaderSize + length, ValueLayout::kReadWidth, 0);
      const int64_t in_block = ValuesInBlock(DecodeFixed32(copied.data()));
      if (values.rising) {
        row.SetDefinition(values.name);
        out.Done(row.WriteHeld(r.pos, first, layout, *values.fields, values.columns, held,
                               out.Room(row.HeldMost(layout)), in_block));
      } else {
        row.Start();
        row.SetDefinition(values.name);
        AddHeld(row, layout, *values.fields, values.columns, held, in_block);
        out.Done(row.WriteAt(r.pos, first, out.Room(row.Most())));
      }
    } else {
      const RowChunk::Piece& piece = chunk.pieces[static_cast<size_t>(r.at)];
      const std::string_view text =
          piece.kind == RowChunk::Piece::kHeld
              ? std::string_view()
              : std::string_view(chunk.texts).substr(piece.from, piece.to - piece.from);
      if (piece.kind == RowChunk::Piece::kWritten) {
        out.Done(std::copy(text.begin(), text.end(), out.Room(text.size())));
      } else {
        row.Start();
        if (piece.kind == RowChunk::Piece::kCaption) {
          row.Text(chunk.caption_column, text);
        } else {
          const auto* held = reinterpret_cast<const uint8_t*>(chunk.bytes.data()) + piece.from;
          if (piece.definition != nullptr) row.SetDefinition(*piece.definition);
          AddHeld(row, *piece.layout, *piece.fields, *piece.columns, held);
        }
        out.Done(row.WriteAt(r.pos, first, out.Room(row.Most())));
      }
    }
    ++chunk.written;
  }
}

// The rest of the first pass once it holds no more: the columns of the records left, and where
// they start. False when tick stopped it.
bool LearnColumns(DatabaseFile& db, ListWalk& list, DefinitionCache& definitions,
                  ExportTable& table, ProgressLine& progress,
                  const std::function<bool(int64_t)>& tick, int64_t& records, LaterRecords& later) {
  while (list.Next()) {
    progress.Tick();
    if (tick && !tick(++records)) return false;
    if (later.count++ == 0) later.first = db.Datapointer.Current.Pos();
    table.Add(db, definitions);
  }
  return true;
}

// The first pass of a table in two: the columns, and the rows of the records, formatted as far
// as the columns found so far allow while the walk goes on (not for a table that may be stopped:
// its rows are formatted in the second pass, when they are written). False when tick stopped it.
bool FirstPass(DatabaseFile& db, ListWalk& list, DefinitionCache& definitions, ExportTable& table,
               const TableStyle& style, const ReadView& view, ProgressLine& progress,
               const std::function<bool(int64_t)>& tick, int64_t& records,
               std::vector<EarlyChunk>& early, LaterRecords& later) {
  size_t held = 0;
  OrderedWork<RowChunk> work(FormatThreads(), Format, [&](RowChunk& chunk) {
    EarlyChunk& kept = early.emplace_back();
    kept.rows.swap(chunk.rows);
    if (chunk.defer) return;
    kept.out.swap(chunk.out);
    kept.names = chunk.names->size();
    kept.written = chunk.written;
    kept.cut = chunk.cut;
    held += kept.out.size();
  });
  bool first = true;
  for (bool more = true; more;) {
    if (held >= held_at_most) {
      work.Finish();
      return LearnColumns(db, list, definitions, table, progress, tick, records, later);
    }
    RowChunk& chunk = work.Next();
    chunk.Clear();
    chunk.style = &style;
    chunk.view = &view;
    chunk.first = std::exchange(first, false);
    chunk.rows.reserve(RowChunk::kRows);
    bool formattable = !tick;
    // As many rows as a chunk of the columns known at its end may hold.
    size_t columns = table.columns();
    size_t rows_at_most = RowsAtMost(style, columns + 1);
    while (chunk.rows.size() < rows_at_most && (more = list.Next())) {
      progress.Tick();
      if (tick && !tick(++records)) return false;
      table.Add(db, definitions);
      chunk.rows.push_back(WalkRow(db, definitions, table, view));
      formattable = formattable && chunk.rows.back().values != nullptr;
      if (table.columns() != columns) {
        columns = table.columns();
        rows_at_most = RowsAtMost(style, columns + 1);
      }
    }
    held += chunk.rows.size() * sizeof(RowChunk::Row);
    chunk.defer = !formattable;
    if (!chunk.defer) {
      chunk.names_so_far = table.Names();
      chunk.names = &chunk.names_so_far;
      chunk.caption_column = table.caption_column();
    }
    work.Submit();
  }
  work.Finish();
  return true;
}

}  // namespace

namespace {

// The pass that writes the rows: those the first pass kept, each chunk it formatted already for
// the final columns as it is, or in one pass the list's records as the walk meets them.
class RowsPass {
 public:
  struct Walk {
    DatabaseFile& db;
    ListWalk& list;
    DefinitionCache& definitions;
    ExportTable& table;
    const ReadView& view;
    ProgressLine& progress;
    const std::function<bool(int64_t)>& tick;
    int64_t& records;
    int64_t file_size;  // when the table began
  };

  // reuse: the chunks the first pass formatted are written as they are when they were made for
  // as many columns (the style is the one they were formatted in).
  RowsPass(const Walk& walk, const TableStyle& style, bool one_pass, bool reuse,
           std::vector<EarlyChunk>& early, const LaterRecords& later,
           const std::vector<std::string>& names)
      : w_(walk),
        style_(style),
        one_pass_(one_pass),
        reuse_(reuse),
        early_(early),
        later_(later.count),
        names_(names),
        here_(style, names),
        here_columns_(walk.table.columns()) {
    if (later_ > 0) later_walk_.emplace(walk.db, later.first, ListWalk::kHere);
  }

  // Hands every row to work, chunk by chunk, until the list ends, the tick stops the table or
  // the writer finds the file cut.
  void Run(OrderedWork<RowChunk>& work, const bool& cut) {
    bool more = true;
    while (more && !stopped_ && !cut) {
      RowChunk& chunk = work.Next();
      chunk.Clear();
      chunk.style = &style_;
      chunk.view = &w_.view;
      chunk.names = &names_;
      chunk.caption_column = w_.table.caption_column();
      chunk.first = handed_ == 0;
      more = !one_pass_ && entry_ < early_.size() && Formatted(early_[entry_])
                 ? TakeFormatted(chunk)
                 : Fill(chunk);
      handed_ += static_cast<int64_t>(chunk.rows.size());
      work.Submit();
    }
  }

  bool stopped() const { return stopped_; }
  bool ended() const { return ended_; }

 private:
  // A chunk the first pass formatted for these columns; false when it was the last.
  bool TakeFormatted(RowChunk& chunk) {
    EarlyChunk& formatted = early_[entry_++];
    chunk.done = true;
    chunk.rows.swap(formatted.rows);
    chunk.out.swap(formatted.out);
    chunk.written = formatted.written;
    chunk.cut = formatted.cut;
    // (A table that may be stopped has no such chunk: it is not formatted before.)
    for (size_t i = 0; i < chunk.rows.size(); ++i) w_.progress.Tick();
    return entry_ < early_.size() || later_ > 0;
  }

  // The cursor on the next of the records the first pass did not hold; false when none is left
  // or the list no longer reaches it.
  bool NextLater() {
    if (later_ == 0) return false;
    --later_;
    if (later_walk_->Next()) return true;
    later_ = 0;
    ended_ = true;
    return false;
  }

  // The next row of the first pass still to be formatted; null at the end or before a chunk
  // formatted for these columns.
  const RowChunk::Row* NextEarly() {
    for (; entry_ < early_.size(); ++entry_, next_ = 0) {
      if (Formatted(early_[entry_])) return nullptr;
      if (next_ < early_[entry_].rows.size()) return &early_[entry_].rows[next_++];
    }
    return nullptr;
  }

  // The chunk filled with rows to format; false when no rows are left.
  bool Fill(RowChunk& chunk) {
    bool more = true;
    const size_t rows_at_most = RowsAtMost(style_, names_.size());
    while (chunk.rows.size() < rows_at_most) {
      RowChunk::Row row{0, RowChunk::kUnresolved, nullptr};
      bool walked = one_pass_;  // the cursor is on the row's record
      if (one_pass_) {
        if (!(more = w_.list.Next())) break;
      } else if (const RowChunk::Row* kept = NextEarly(); kept != nullptr) {
        row = *kept;
      } else if (entry_ < early_.size()) {
        break;  // before a chunk formatted already
      } else if (!(more = NextLater())) {
        break;
      } else {
        walked = true;
      }
      w_.progress.Tick();
      // The rows before a stop are written, as far as the table got.
      if (w_.tick && !w_.tick(++w_.records)) {
        stopped_ = true;
        break;
      }
      if (one_pass_) {
        w_.table.Add(w_.db, w_.definitions);
        if (w_.table.columns() != here_columns_) {  // rows written here need the new names
          here_.InsertColumns(w_.table.column_names(), here_columns_);
          here_columns_ = w_.table.columns();
        }
      }
      if (walked) {
        row = WalkRow(w_.db, w_.definitions, w_.table, w_.view);
      } else if (row.values == nullptr &&
                 ExamineTarget(w_.db, row.pos, w_.file_size, w_.view) != Target::kPointerRecord) {
        ended_ = true;
        more = false;
        break;
      }
      if (row.values == nullptr) {
        row = CollectFromCursor(w_.db, w_.definitions, w_.table, here_, chunk);
      }
      chunk.rows.push_back(row);
    }
    if (one_pass_) {
      chunk.names_so_far = w_.table.NamesSoFar();
      chunk.names = &chunk.names_so_far;
      chunk.caption_column = static_cast<int32_t>(chunk.names_so_far.size()) - 1;
    }
    return more;
  }

  bool Formatted(const EarlyChunk& chunk) const { return reuse_ && chunk.names == names_.size(); }

  const Walk w_;
  const TableStyle& style_;
  const bool one_pass_;
  const bool reuse_;
  std::vector<EarlyChunk>& early_;
  int64_t later_;  // records past early_ still to write, walked by later_walk_
  std::optional<ListWalk> later_walk_;
  const std::vector<std::string>& names_;
  RowText here_;
  size_t here_columns_;
  int64_t handed_ = 0;  // rows given to the formatting
  size_t entry_ = 0;    // of early_, and its next row
  size_t next_ = 0;
  bool stopped_ = false;
  bool ended_ = false;  // a record of the first pass could no longer be read
};

}  // namespace

// Two passes over the list: the columns first, then the rows; the second pass goes through the
// rows the first one kept, writes those it formatted for the same columns as they are, and walks
// the list again from the first record it did not keep (a bounded piece is kept). JSON
// names the column of each value, so a table of JSON is written in one pass, each column named
// when its definition is first met, unless a progress shows the list's length (the terminal's or
// the window's). The walk's thread reads what needs the cursor; the formatting threads copy the
// values of the other rows from a view of the file.
TableEnd WriteTable(DatabaseFile& db, int32_t pos, const TableStyle& requested, std::ostream& sink,
                    bool to_output, const std::function<bool(int64_t)>& tick,
                    std::string* unknown_column) {
  const bool one_pass =
      requested.objects() && requested.columns.empty() && !tick && Progress().sink == nullptr;
  const ReadView view = db.View();
  DefinitionCache definitions;
  ExportTable table;
  ProgressLine progress(one_pass ? "lattisan export" : "lattisan export (1/2)", sink);
  int64_t records = 0;
  ListWalk list(db, pos);
  const int64_t file_size = db.AppendPos();
  std::vector<EarlyChunk> early;
  LaterRecords later;
  if (!one_pass && !FirstPass(db, list, definitions, table, requested, view, progress, tick,
                              records, early, later)) {
    return TableEnd::kStopped;
  }
  TableStyle style = requested;
  style.definition_column = !style.objects() && table.definitions() > 1;
  if (!style.columns.empty()) {
    std::string unknown;
    if (!table.Choose(style, &unknown)) {
      if (unknown_column != nullptr) *unknown_column = unknown;
      return TableEnd::kUnknownColumn;
    }
  }
  const bool reuse = style.definition_column == requested.definition_column &&
                     style.pos_column == requested.pos_column && style.columns.empty();
  const std::vector<std::string> names = table.Names();
  auto write = [&](std::string_view text) {
    if (to_output) progress.BeforeOutput();
    sink.write(text.data(), static_cast<std::streamsize>(text.size()));
  };
  write(TableHead(style, names));
  if (!one_pass) progress.NextPass("lattisan export (2/2)", progress.count());
  RowsPass pass({db, list, definitions, table, view, progress, tick, records, file_size}, style,
                one_pass, reuse, early, later, names);
  int64_t rows = 0;  // rows written
  bool cut = false;  // the file was found cut while formatting: the rows after are dropped
  {
    OrderedWork<RowChunk> work(FormatThreads(), Format, [&](RowChunk& chunk) {
      if (cut) return;
      write(chunk.out);
      rows += static_cast<int64_t>(chunk.written);
      // A sink that failed takes no more: the walk ends, and the caller tells why.
      cut = chunk.cut || !sink;
    });
    pass.Run(work, cut);
    work.Finish();
  }
  if (pass.stopped()) return TableEnd::kStopped;
  write(TableTail(style, rows));
  return list.whole() && !pass.ended() && !cut ? TableEnd::kWhole : TableEnd::kListCut;
}

TableEnd WriteCellTable(DatabaseFile& db, int32_t pos, const TableStyle& requested, CellTable& sink,
                        const std::function<bool(int64_t)>& tick, std::string* unknown_column) {
  DefinitionCache definitions;
  ExportTable table;
  std::vector<int32_t> positions;
  ListWalk list(db, pos);
  int64_t records = 0;
  while (list.Next()) {
    if (tick && !tick(++records)) return TableEnd::kStopped;
    table.Add(db, definitions);
    positions.push_back(db.Datapointer.Current.Pos());
  }
  TableStyle style = requested;
  style.definition_column = table.definitions() > 1;
  std::string unknown;
  if (!style.columns.empty() && !table.Choose(style, &unknown)) {
    if (unknown_column != nullptr) *unknown_column = unknown;
    return TableEnd::kUnknownColumn;
  }
  const std::vector<std::string> names = table.Names();
  if (!sink.Head(style, names)) return TableEnd::kSinkFailed;
  std::vector<Cell> cells(names.size());
  std::vector<uint16_t> types(names.size());
  const int64_t file_size = db.AppendPos();
  const int32_t caption = table.caption_column();
  for (const int32_t at : positions) {
    if (tick && !tick(++records)) return TableEnd::kStopped;
    if (ExamineTarget(db, at, file_size) != Target::kPointerRecord) return TableEnd::kListCut;
    for (Cell& cell : cells) cell.kind = CellKind::kAbsent;
    const DefinitionColumns* values =
        definitions.Select(db) ? table.LayoutOf(db.Datapointer.Current.DefinitionLink()) : nullptr;
    if (values != nullptr) {
      size_t k = 0;
      VisitShownValues(
          db, definitions.layout(),
          [&](const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes) {
            if (k >= values->columns.size()) return;
            const int32_t column = values->columns[k++];
            if (column < 0) return;
            Cell& cell = cells[static_cast<size_t>(column)];
            if (style.shown) {
              ShownValue(entry, value, bytes, &cell);
            } else {
              StoredValue(entry, value, bytes, &cell);
            }
            types[static_cast<size_t>(column)] = value.type;
          });
    } else if (caption >= 0) {
      Cell& cell = cells[static_cast<size_t>(caption)];
      cell.kind = CellKind::kString;
      cell.text.clear();
      AppendViewerCaption(db, definitions, &cell.text);
      ConvertToUtf8(&cell.text, false);
      types[static_cast<size_t>(caption)] = 0;
    }
    if (!sink.Row(at, values != nullptr ? std::string_view(values->name) : std::string_view(),
                  cells, types)) {
      return TableEnd::kSinkFailed;
    }
  }
  return list.whole() ? TableEnd::kWhole : TableEnd::kListCut;
}

void LimitHeldTable(size_t bytes) {
  held_at_most = bytes > 0 ? bytes : kHeldAtMost;
}

TableEnd WriteListTable(DatabaseFile& db, int32_t pos, const TableStyle& style, std::ostream& sink,
                        const std::function<bool(int64_t records)>& tick) {
  return WriteTable(db, pos, style, sink, false, tick);
}

}  // namespace lat

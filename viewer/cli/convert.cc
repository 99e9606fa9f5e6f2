#include "viewer/cli/convert.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/felles.h"
#include "common/version.h"
#include "data/column_names.h"
#include "data/definition_cache.h"
#include "data/export_values.h"
#include "data/file_check.h"
#include "data/new_file.h"
#include "data/progress.h"
#include "data/recovery.h"
#include "data/sql_file.h"
#include "data/tree_walk.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/field_types.h"
#include "latapi/record_codes.h"
#include "latapi/value_walk.h"
#include "viewer/cli/commands.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/info.h"

namespace lat {
namespace {

// Each table makes every later change of the schema dearer; a file that asks for more than
// this many keeps the rest of its records in `records` alone.
constexpr size_t kMaxTables = 2000;
// The tables whose rows are kept for a batch at a time, those written to last: a list that
// mixes a few definitions keeps its batches, a file that mixes thousands does not hold the
// memory of a batch for each.
constexpr size_t kLiveBatches = 16;

constexpr const char* kSchema = R"(
CREATE TABLE records (
  pos INTEGER PRIMARY KEY,
  parent INTEGER REFERENCES records (pos),
  ord INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  kind_name TEXT,
  name TEXT,
  definition INTEGER REFERENCES definitions (pos),
  caption TEXT,
  created TEXT,
  modified TEXT);
CREATE TABLE definitions (
  pos INTEGER PRIMARY KEY,
  name TEXT,
  table_name TEXT,
  loaded INTEGER NOT NULL,
  own_fields INTEGER,
  inherited_fields INTEGER,
  records INTEGER NOT NULL);
CREATE TABLE fields (
  definition INTEGER NOT NULL REFERENCES definitions (pos),
  ord INTEGER NOT NULL,
  name TEXT,
  type INTEGER NOT NULL,
  type_name TEXT,
  width INTEGER,
  storage INTEGER,
  decimals INTEGER,
  display_width INTEGER,
  hidden INTEGER NOT NULL,
  inherited INTEGER NOT NULL,
  "column" TEXT,
  text_column TEXT,
  PRIMARY KEY (definition, ord));
CREATE TABLE links (
  pos INTEGER PRIMARY KEY REFERENCES records (pos),
  file TEXT,
  mode INTEGER,
  target INTEGER,
  search TEXT,
  automatic INTEGER);
CREATE TABLE meta (
  key TEXT NOT NULL,
  value TEXT);
)";

constexpr std::string_view kFixedTables[] = {"records", "definitions", "fields", "links", "meta"};

// The file is new and renamed into place when complete: the rename is the commit, so the
// journal and the syncs of a live database would only cost time.
constexpr const char* kPragmas =
    "PRAGMA page_size = 16384; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA "
    "locking_mode = EXCLUSIVE; "
    "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -65536;";

const char* KindName(int32_t kind) {
  switch (kind) {
    case kEmptyKind:
      return "tom";
    case kHeaderKind:
    case kHeaderKind16:
    case kHeaderKind129:
    case kHeaderKind257:
      return "navn";
    case kDataKind:
    case kDataKind10:
      return "data";
    case kHeaderAndDataKind:
      return "navn og data";
    case kDefinitionKind:
      return "definisjon";
    case kIndexKind:
      return "indeks";
    case kKeyValueKind:
      return "navn og verdi";
    case kAltHeaderKind:
    case kAltHeaderKind513:
      return "alternativt navn";
    case kLinkKind:
      return "databaselenke";
    case kKvistdataKind:
      return "Korvella Kvistdata";
    default:
      return IsSupplierKind(kind) ? "ekstern leverandør" : nullptr;
  }
}

const char* TypeName(uint16_t type) {
  return TraitsOf(type).sql_name;
}

// By the type a value shows as (ValueLayout::Value::type), or for one shown as nothing, by
// its FieldType: the cells StoredValue makes of it fit the column.
SqlColumn TypeOfColumn(uint16_t shown, uint16_t field_type) {
  return TraitsOf(shown != 0 ? shown : field_type).column;
}

const char* Declared(SqlColumn type) {
  switch (type) {
    case SqlColumn::kInteger:
    case SqlColumn::kYesNo:
      return "INTEGER";
    case SqlColumn::kReal:
      return "REAL";
    default:
      return "TEXT";
  }
}

// "yyyy-mm-ddThh:mm:ss" of a stored date-time; NULL for one that makes no date. Records made
// together share their times: the last value's text is kept.
class IsoDateTime {
 public:
  void Put(RowBatch& rows, int column, DateTime value) {
    // By its bits: -0.0 equals 0.0, and NaN nothing.
    if (length_ < 0 || std::bit_cast<uint64_t>(value) != last_) Make(value);
    if (length_ == 0) {
      rows.Null(column);
    } else {
      rows.Text(column, std::string_view(text_, static_cast<size_t>(length_)));
    }
  }

 private:
  void Make(DateTime value) {
    last_ = std::bit_cast<uint64_t>(value);
    length_ = 0;
    const std::optional<CivilTime> t = DecodeDateTime(value);
    if (!t) return;
    char* at = text_;
    at = WriteDigits(t->year, 4, at);
    *at++ = '-';
    at = WriteDigits(t->month, 2, at);
    *at++ = '-';
    at = WriteDigits(t->day, 2, at);
    *at++ = 'T';
    at = WriteDigits(t->hour, 2, at);
    *at++ = ':';
    at = WriteDigits(t->minute, 2, at);
    *at++ = ':';
    at = WriteDigits(t->second, 2, at);
    length_ = static_cast<int>(at - text_);
  }

  uint64_t last_ = 0;
  int length_ = -1;  // of text_; 0 for no date, -1 before the first value
  char text_[24];
};

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc));
}

// A name as SQL may hold it: a NUL would end the statement's text.
std::string SqlName(std::string name) {
  for (char& c : name) {
    if (c == '\0') c = '?';
  }
  return name;
}

// Names from "sqlite_" on are SQLite's own.
std::string TableBase(const Text& definition) {
  std::string base = SqlName(ToUtf8(definition));
  if (base.size() >= 7) {
    std::string head = base.substr(0, 7);
    for (char& c : head) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (head == "sqlite_") base.insert(0, "_");
  }
  return base;
}

void BindText(sqlite3_stmt* statement, int param, std::string_view text) {
  sqlite3_bind_text(statement, param, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}
void BindCopy(sqlite3_stmt* statement, int param, std::string_view text) {
  sqlite3_bind_text(statement, param, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}
void BindOptional(sqlite3_stmt* statement, int param, const std::optional<std::string>& text) {
  if (text) {
    BindCopy(statement, param, *text);
  } else {
    sqlite3_bind_null(statement, param);
  }
}
// 0 means no link: NULL.
void PutLink(RowBatch& rows, int column, int32_t pos) {
  if (pos == 0) {
    rows.Null(column);
  } else {
    rows.Integer(column, pos);
  }
}

struct Column {
  std::string name;
  SqlColumn type;
  int text_param = 0;  // of its shown-text column; 0 while it has none
  std::string text_name;
};

// What a DefinitionLink leads to, and the table its records go to.
struct Definition {
  Text name;
  bool loaded = false;
  uint16_t own = 0;
  uint16_t inherited = 0;
  std::vector<FieldDefinition> fields;
  std::vector<int> column_of_field;  // -1 for an entry not shown
  std::vector<Column> columns;       // one per shown value, in the order of the values
  UniqueNames column_names{true};
  std::string table;  // empty until its first record, or when it gets none
  std::unique_ptr<RowBatch> rows;
  int next_param = 0;  // the parameter a new shown-text column takes (its column + 1)
  int64_t records = 0;
};

class Converter {
 public:
  Converter(DatabaseFile& db, SqlFile& sql, ProgressLine& progress)
      : db_(db), sql_(sql), progress_(progress), size_(db.AppendPos()) {
    for (std::string_view name : kFixedTables) table_names_.Take(name);
  }

  // recovery: the records to write, in place of those the walk from the root reaches; `records`
  // then has a column `found`, and problems are the check's along the recovery's walk.
  void Run(const Text& source, const Recovery* recovery = nullptr,
           std::vector<std::string> problems = {}) {
    recovery_ = recovery;
    sql_.Run(kPragmas);
    sql_.Run("BEGIN");
    sql_.Run(kSchema);
    std::string records =
        "records (pos, parent, ord, kind, kind_name, name, definition, caption, created, "
        "modified";
    if (recovery_ != nullptr) {
      sql_.Run("ALTER TABLE records ADD COLUMN found TEXT NOT NULL DEFAULT 'link'");
      records += ", found";
      problems_ = std::move(problems);
    }
    records_rows_ = std::make_unique<RowBatch>(sql_, records + ")", recovery_ != nullptr ? 11 : 10);
    insert_link_ = sql_.Prepare(
        "INSERT INTO links (pos, file, mode, target, search, automatic) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (recovery_ != nullptr) {
      VisitRecovered();
    } else {
      Walk();
    }
    records_rows_->Flush();
    for (auto& [pos, d] : definitions_of_) {
      if (d.rows) d.rows->Flush();
    }
    WriteDefinitions();
    WriteMeta(source);
    // A list's records by their parent; made once the rows are in, which is quicker than
    // keeping it while they go in. (Each definition table's pos is its INTEGER PRIMARY KEY.)
    sql_.Run("CREATE INDEX records_parent ON records (parent)");
    sql_.Run("COMMIT");
  }

  int64_t problems() const { return static_cast<int64_t>(problems_.size()); }
  int64_t records() const { return records_; }
  size_t tables() const { return tables_; }

 private:
  void Walk() {
    FileCheck check(db_, [this](const std::string& line) { problems_.push_back(line); });
    if (check.Start()) {
      TreeWalk walk(db_, 0);
      walk.OnRefused([&](const RefusedLink& link) { check.Refused(link); });
      while (walk.Next() && sql_.ok()) {
        progress_.Tick();
        Visit(walk.record(), places_.Of(walk.arrival()));
        check.Visit(walk.record(), walk.arrival());  // moves the cursor
      }
    }
    check.Finish();
  }

  // Each record of the recovery where it gives it; one only the scan found as it may be read
  // whole.
  void VisitRecovered() {
    const ReadView view = db_.View();
    for (const RecoveredRecord& found : recovery_->records()) {
      if (!sql_.ok()) break;
      progress_.Tick();
      PointerRecord& r = db_.Datapointer.Current;
      if (found.by_link) {
        ExamineTarget(db_, found.pos, size_, view, &r);
      } else {
        RecoveredImage(db_, size_, view, found.pos, &r);
      }
      const PointerRecord record = r;
      Visit(record, {recovery_->ParentPos(found), found.ord}, found.by_link ? "link" : "scan");
    }
  }

  // The cursor is on r. found: the column of a recovery's records.
  void Visit(const PointerRecord& r, const ListPlace& place, const char* found = nullptr) {
    ++records_;
    RowBatch& row = *records_rows_;
    row.Integer(0, r.Pos());
    PutLink(row, 1, place.parent);
    row.Integer(2, place.ord);
    row.Integer(3, r.ContentKind());
    if (const char* kind = KindName(r.ContentKind())) {
      row.Text(4, kind);
    } else {
      row.Null(4);
    }
    if (r.HeaderLink() != 0) {
      AppendUtf8(db_.Datapointer.ReadHeaderName(), false, &row.TextBuffer(5));
    } else {
      row.Null(5);
    }
    PutLink(row, 6, r.DefinitionLink());
    if (WriteValues(r)) {
      row.Null(7);
    } else {
      caption_.clear();
      AppendViewerCaption(db_, definitions_, &caption_);
      ConvertToUtf8(&caption_, false);
      row.Text(7, caption_);
    }
    created_.Put(row, 8, r.Created());
    modified_.Put(row, 9, r.Modified());
    if (found != nullptr) row.Text(10, found);
    row.EndRow();
    if (r.ContentKind() == kLinkKind) WriteLink(r);
    if (r.ContentKind() == kDefinitionKind) definition_records_.push_back(r.Pos());
  }

  void WriteLink(const PointerRecord& r) {
    db_.Datapointer.Current = r;
    DatabaseLink link;  // zero where the record's data ends
    ReadData(db_, link.data(), static_cast<int32_t>(link.size()));
    const std::string file = ToUtf8(link.LinkFile());
    const std::string search = ToUtf8(link.SearchText());
    sqlite3_stmt* s = insert_link_;
    sqlite3_bind_int(s, 1, r.Pos());
    BindText(s, 2, file);
    sqlite3_bind_int(s, 3, static_cast<int>(link.LinkFlags() & 127));
    sqlite3_bind_int(s, 4, link.TargetPos());
    BindText(s, 5, search);
    sqlite3_bind_int(s, 6, (link.LinkFlags() & 128) != 0 ? 1 : 0);
    sql_.Step(s);
  }

  // The definition the link leads to, loaded and described the first time; the cursor's
  // record must carry the link.
  Definition& DefinitionOf(int32_t link) {
    auto [found, fresh] = definitions_of_.try_emplace(link);
    Definition& d = found->second;
    if (!fresh) return d;
    d.loaded = definitions_.Select(db_);
    const PointerRecord here = db_.Datapointer.Current;
    if (ExamineTarget(db_, link, size_) == Target::kPointerRecord) {
      d.name = db_.Datapointer.ReadHeader();
    }
    db_.Datapointer.Current = here;
    if (!d.loaded) return d;
    const DefinitionBuffer& buffer = db_.DefinitionBuffer;
    d.own = buffer.OwnFieldCount;
    d.inherited = buffer.InheritedFieldCount;
    d.fields = buffer.Fields;
    d.column_of_field.assign(d.fields.size(), -1);
    for (std::string_view reserved : {"pos", "caption"}) d.column_names.Take(reserved);
    std::map<Text, int32_t> seen;
    for (const ValueLayout::Value& value : definitions_.layout().values()) {
      if (!value.shown) continue;
      const FieldDefinition& entry = d.fields[value.index];
      const Text field = entry.FieldName();
      const std::string name =
          d.column_names.Claim(SqlName(UniqueNames::FieldBase(field, ++seen[field])));
      d.column_of_field[value.index] = static_cast<int>(d.columns.size());
      d.columns.push_back({name, TypeOfColumn(value.type, entry.FieldType()), 0, {}});
    }
    return d;
  }

  // The table of the definition, made at its first record.
  bool MakeTable(Definition& d) {
    if (!d.table.empty()) return true;
    if (tables_ >= kMaxTables) return false;
    ++tables_;
    d.table = table_names_.Claim(TableBase(d.name));
    std::string sql =
        "CREATE TABLE " + QuoteName(d.table) + " (pos INTEGER PRIMARY KEY REFERENCES records (pos)";
    for (const Column& column : d.columns) {
      sql += ", " + QuoteName(column.name) + " " + Declared(column.type);
    }
    sql_.Run(sql + ")");
    d.next_param = static_cast<int>(d.columns.size()) + 2;
    PrepareInsert(d);
    return true;
  }

  void PrepareInsert(Definition& d) {
    std::string names = "pos";
    for (const Column& column : d.columns) names += ", " + QuoteName(column.name);
    for (int p = static_cast<int>(d.columns.size()) + 2; p < d.next_param; ++p) {
      for (const Column& column : d.columns) {
        if (column.text_param == p) names += ", " + QuoteName(column.text_name);
      }
    }
    if (d.rows) d.rows->Flush();  // the rows so far, into the columns they were made for
    d.rows =
        std::make_unique<RowBatch>(sql_, QuoteName(d.table) + " (" + names + ")", d.next_param - 1);
  }

  // A real whose shown text a REAL cannot hold gets a column for the text, from then on.
  void AddTextColumn(Definition& d, Column& column) {
    column.text_name = d.column_names.Claim(column.name + " (tekst)");
    column.text_param = d.next_param++;
    d.rows->Flush();
    sql_.Run("ALTER TABLE " + QuoteName(d.table) + " ADD COLUMN " + QuoteName(column.text_name) +
             " TEXT");
    PrepareInsert(d);
  }

  // The row of the cursor's record in its definition's table; false when it has none.
  bool WriteValues(const PointerRecord& r) {
    const int32_t link = r.DefinitionLink();
    if (link <= 0) return false;
    Definition& d = DefinitionOf(link);
    if (!d.loaded || !definitions_.Select(db_) || !MakeTable(d)) return false;
    ++d.records;
    ReadValues(d);
    for (size_t i = 0; i < d.columns.size(); ++i) {
      if (!shown_[i].empty() && d.columns[i].text_param == 0) AddTextColumn(d, d.columns[i]);
    }
    PutRow(d, r.Pos());
    return true;
  }

  // cells_ and shown_ of the cursor's record, one per column of d; a value the record lacks is
  // absent, with no shown text.
  void ReadValues(const Definition& d) {
    if (cells_.size() < d.columns.size()) {
      cells_.resize(d.columns.size());
      shown_.resize(d.columns.size());
    }
    size_t k = 0;
    VisitShownValues(
        db_, definitions_.layout(),
        [&](const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes) {
          if (k >= d.columns.size()) return;
          StoredValue(entry, value, bytes, &cells_[k]);
          shown_[k].clear();
          if (d.columns[k].type == SqlColumn::kReal) TextOfReal(k);
          ++k;
        });
    for (; k < d.columns.size(); ++k) {
      cells_[k].kind = CellKind::kAbsent;  // NULL
      shown_[k].clear();
    }
  }

  void PutRow(Definition& d, int32_t pos) {
    RowBatch& row = Live(d);
    row.Integer(0, pos);
    for (size_t i = 0; i < d.columns.size(); ++i) {
      const Column& column = d.columns[i];
      PutCell(row, static_cast<int>(i) + 1, column.type, cells_[i]);
      if (column.text_param == 0) continue;
      if (shown_[i].empty()) {
        row.Null(column.text_param - 1);
      } else {
        row.Text(column.text_param - 1, shown_[i]);
      }
    }
    row.EndRow();
  }

  // The batch of d's table, among the live ones from now on.
  RowBatch& Live(Definition& d) {
    if (live_.empty() || live_.back() != &d) {
      live_.erase(std::remove(live_.begin(), live_.end(), &d), live_.end());
      live_.push_back(&d);
      if (live_.size() > kLiveBatches) {
        live_.front()->rows->Release();
        live_.erase(live_.begin());
      }
    }
    return *d.rows;
  }

  // shown_[k]: the text of the real in cells_[k] when the REAL bound for it is another number
  // (an extended real a double cannot hold), or none can be bound (NaN, infinities).
  void TextOfReal(size_t k) {
    const Cell& cell = cells_[k];
    if (cell.kind == CellKind::kNull) {
      shown_[k] = cell.text;
    } else if (cell.kind == CellKind::kNumber && ShortestReal(ParseReal(cell.text)) != cell.text) {
      shown_[k] = cell.text;
    }
  }

  static double ParseReal(const std::string& text) {
    double real = 0;
    std::from_chars(text.data(), text.data() + text.size(), real);
    return real;
  }

  static void PutCell(RowBatch& row, int column, SqlColumn type, const Cell& cell) {
    switch (cell.kind) {
      case CellKind::kNumber:
        if (type == SqlColumn::kReal) {
          row.Real(column, ParseReal(cell.text));
        } else {
          int64_t number = 0;
          std::from_chars(cell.text.data(), cell.text.data() + cell.text.size(), number);
          row.Integer(column, number);
        }
        break;
      case CellKind::kTrue:
      case CellKind::kFalse:
        row.Integer(column, cell.kind == CellKind::kTrue ? 1 : 0);
        break;
      case CellKind::kString:
        row.Text(column, cell.text);
        break;
      default:
        row.Null(column);
    }
  }

  // Every definition a record links to, and every definition record the walk reached, with
  // its fields.
  void WriteDefinitions() {
    for (const int32_t pos : definition_records_) {
      if (definitions_of_.count(pos) != 0 || db_.Datapointer.Load(pos) != 0) continue;
      db_.Datapointer.Current.SetDefinitionLink(pos);  // the record names itself
      DefinitionOf(pos);
    }
    sqlite3_stmt* insert = sql_.Prepare(
        "INSERT INTO definitions (pos, name, table_name, loaded, own_fields, inherited_fields, "
        "records) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    sqlite3_stmt* field = sql_.Prepare(
        "INSERT INTO fields (definition, ord, name, type, type_name, width, storage, decimals, "
        "display_width, hidden, inherited, \"column\", text_column) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    if (insert == nullptr || field == nullptr) return;
    for (const auto& [pos, d] : definitions_of_) {
      const std::string name = ToUtf8(d.name);
      sqlite3_bind_int(insert, 1, pos);
      BindText(insert, 2, name);
      BindOptional(insert, 3, d.table.empty() ? std::nullopt : std::optional(d.table));
      sqlite3_bind_int(insert, 4, d.loaded ? 1 : 0);
      for (const int param : {5, 6}) sqlite3_bind_null(insert, param);
      if (d.loaded) {
        sqlite3_bind_int(insert, 5, d.own);
        sqlite3_bind_int(insert, 6, d.inherited);
      }
      sqlite3_bind_int64(insert, 7, d.records);
      sql_.Step(insert);
      for (size_t i = 0; i < d.fields.size(); ++i) WriteField(field, pos, d, i);
    }
  }

  void WriteField(sqlite3_stmt* s, int32_t pos, const Definition& d, size_t i) {
    const FieldDefinition& entry = d.fields[i];
    const std::string name = ToUtf8(entry.FieldName());
    sqlite3_bind_int(s, 1, pos);
    sqlite3_bind_int64(s, 2, static_cast<int64_t>(i) + 1);
    BindText(s, 3, name);
    sqlite3_bind_int(s, 4, entry.FieldType());
    sqlite3_bind_text(s, 5, TypeName(entry.FieldType()), -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 6, entry.Width());
    sqlite3_bind_int(s, 7, entry.StorageLength());
    sqlite3_bind_int(s, 8, entry.Decimals());
    sqlite3_bind_int(s, 9, entry.DisplayWidth());
    sqlite3_bind_int(s, 10, entry.Hidden() != 0 ? 1 : 0);
    sqlite3_bind_int(s, 11, i < d.inherited ? 1 : 0);
    const int column = d.column_of_field[i];
    if (column < 0 || d.table.empty()) {
      sqlite3_bind_null(s, 12);
      sqlite3_bind_null(s, 13);
    } else {
      const Column& c = d.columns[static_cast<size_t>(column)];
      BindText(s, 12, c.name);
      BindOptional(s, 13, c.text_param == 0 ? std::nullopt : std::optional(c.text_name));
    }
    sql_.Step(s);
  }

  void WriteMeta(const Text& source) {
    sqlite3_stmt* s = sql_.Prepare("INSERT INTO meta (key, value) VALUES (?1, ?2)");
    auto row = [&](std::string_view key, std::string_view value) {
      if (s == nullptr) return;
      BindText(s, 1, key);
      BindText(s, 2, value);
      sql_.Step(s);
    };
    row("program", std::string("lattisan ") + kVersion);
    row("source", ToUtf8(source));
    const int64_t size = db_.FileSize();  // the real size, also of a file positions cannot reach
    row("size", std::to_string(size >= 0 ? size : size_));
    row("converted", UtcNow());
    for (const Text& line : VersionLines(db_)) row("version", ToUtf8(line));
    row("records", std::to_string(records_));
    if (recovery_ != nullptr) {
      row("found_link", std::to_string(recovery_->linked()));
      row("found_scan", std::to_string(recovery_->scanned()));
      row("unplaced", std::to_string(recovery_->unplaced().size()));
      for (const std::string& line : recovery_->unplaced()) row("unplaced_piece", line);
    }
    row("problems", std::to_string(problems_.size()));
    for (const std::string& line : problems_) row("problem", line);
  }

  DatabaseFile& db_;
  SqlFile& sql_;
  ProgressLine& progress_;
  int64_t size_;
  DefinitionCache definitions_;
  std::unordered_map<int32_t, Definition> definitions_of_;  // by DefinitionLink
  std::vector<int32_t> definition_records_;
  UniqueNames table_names_{true};
  size_t tables_ = 0;
  ListPlaces places_;
  const Recovery* recovery_ = nullptr;
  std::vector<std::string> problems_;
  int64_t records_ = 0;
  std::unique_ptr<RowBatch> records_rows_;
  std::vector<Definition*> live_;  // the last written to at the back
  sqlite3_stmt* insert_link_ = nullptr;
  // Reused from record to record.
  Text caption_;
  IsoDateTime created_;
  IsoDateTime modified_;
  std::vector<Cell> cells_;
  std::vector<std::string> shown_;
};

// A file whose root is no pointer record is no database; nothing is made of it.
}  // namespace

const bool kConvertBuilt = true;

bool WriteRecoveredSqlite(DatabaseFile& db, const Text& source, const Recovery& recovery,
                          std::vector<std::string> problems, const std::string& temporary,
                          ProgressLine& progress, std::string* error, size_t* tables) {
  SqlFile sql;
  if (sql.Open(temporary)) {
    Converter converter(db, sql, progress);
    converter.Run(source, &recovery, std::move(problems));
    *tables = converter.tables();
  }
  if (sql.Close()) return true;
  *error = sql.error();
  return false;
}

int ConvertCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  if (int status = HandleCommandLine(kConvertCommand, args, &line, out, err); status >= 0) {
    return status;
  }
  const bool force = line.flags.count("--force") != 0;
  PasswordsShown() = line.flags.count("--passwords") != 0;
  DatabaseFile db;
  if (!OpenForReading(db, line.file, err)) return kExitCannotOpen;
  if (const int refused = RefusedOutput(kConvertCommand, line, db, err); refused >= 0) {
    return refused;
  }
  if (!HoldsDatabase(db, kConvertCommand, err)) return kExitDamaged;
  NewFile file(line.output, force);
  SqlFile sql;
  if (!file.Create() || !sql.Open(file.temporary())) {
    err << "lattisan convert: kan ikke skrive " << Shown(line.output) << ": "
        << (file.error().empty() ? sql.error() : file.error()) << "\n";
    return kExitDamaged;
  }
  int64_t problems = 0;
  int64_t records = 0;
  size_t tables = 0;
  {
    ProgressLine progress("lattisan convert", out);
    Converter converter(db, sql, progress);
    converter.Run(line.file);
    problems = converter.problems();
    records = converter.records();
    tables = converter.tables();
  }  // the progress line is gone before a message
  if (!sql.Close() || !file.Publish()) {
    err << "lattisan convert: kan ikke skrive " << Shown(line.output) << ": "
        << (sql.ok() ? file.error() : sql.error()) << "\n";
    return kExitDamaged;
  }
  // The root is no row of records; info and check count it with the others.
  out << "Konvertert: " << records << " poster under roten, " << tables
      << (tables == 1 ? " tabell" : " tabeller") << " med data.\n";
  if (problems == 0) return kExitOk;
  err << "lattisan convert: filen har " << problems << (problems == 1 ? " problem" : " problemer")
      << "; det som kunne leses er konvertert, og problemene står i tabellen meta (se lattisan "
         "check)\n";
  return kExitDamaged;
}

}  // namespace lat

#include "data/export_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace lat {
namespace {

const char* ShortEscape(char c) {
  switch (c) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    default:
      return nullptr;
  }
}

char* WriteBoolean(CellKind kind, char* at) {
  return kind == CellKind::kTrue ? std::copy_n("true", 4, at) : std::copy_n("false", 5, at);
}

}  // namespace

std::string TableHead(const TableStyle& style, const std::vector<std::string>& names) {
  if (style.format == ExportFormat::kJson) return "[";
  if (style.objects()) return {};
  std::string text = style.bom ? "\xEF\xBB\xBF" : "";
  if (!style.header) return text;
  std::vector<std::string> head;
  if (style.pos_column) head.emplace_back(kPosKey);
  if (style.definition_column) head.emplace_back(kDefinitionKey);
  head.insert(head.end(), names.begin(), names.end());
  TableStyle plain = style;
  plain.pos_column = plain.definition_column = false;
  RowText header(plain, head);
  header.Start();
  for (size_t i = 0; i < head.size(); ++i) header.Text(static_cast<int32_t>(i), head[i]);
  header.Write(0, true, &text);
  return text;
}

std::string TableTail(const TableStyle& style, int64_t rows) {
  if (style.format != ExportFormat::kJson) return {};
  return rows == 0 ? "]\n" : "\n]\n";
}

namespace {

std::string JsonKey(const std::string& name) {
  std::string key;
  AppendJsonString(name, &key);
  return key + ": ";
}

}  // namespace

RowText::RowText(const TableStyle& style, const std::vector<std::string>& names)
    : style_(style), cells_(names.size()) {
  if (!style.objects()) return;
  for (const std::string& name : names) keys_.push_back(JsonKey(name));
  for (const std::string& key : keys_) longest_key_ = std::max(longest_key_, key.size());
}

void RowText::InsertColumns(const std::vector<std::string>& names, size_t from) {
  if (from >= names.size()) return;
  cells_.resize(cells_.size() + names.size() - from);
  if (!style_.objects()) return;
  const size_t last = keys_.empty() ? 0 : keys_.size() - 1;
  std::vector<std::string> added;
  for (size_t i = from; i < names.size(); ++i) added.push_back(JsonKey(names[i]));
  for (const std::string& key : added) longest_key_ = std::max(longest_key_, key.size());
  keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(last),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

void RowText::Start() {
  for (Span& cell : cells_) cell.kind = CellKind::kAbsent;
  used_ = 0;
  definition_ = {};
}

char* RowText::WriteCell(const FieldDefinition& entry, const ValueLayout::Value& value,
                         const uint8_t* bytes, char* at, CellKind* kind) const {
  if (!style_.shown) return WriteStoredText(entry, value, bytes, at, kind);
  char* const end = WriteShownText(entry, value, bytes, at, kind);
  *kind = CellKind::kString;
  return end;
}

char* RowText::Room(size_t n) {
  if (texts_.size() - used_ < n) texts_.resize(std::max(2 * texts_.size(), used_ + n));
  return texts_.data() + used_;
}

void RowText::Value(int32_t column, const FieldDefinition& entry, const ValueLayout::Value& value,
                    const uint8_t* bytes) {
  if (column < 0) return;
  char* const at = Room(kValueTextRoom);
  CellKind kind = CellKind::kAbsent;
  char* const end = WriteCell(entry, value, bytes, at, &kind);
  const auto from = static_cast<uint32_t>(used_);
  used_ += static_cast<size_t>(end - at);
  cells_[static_cast<size_t>(column)] = {kind, from, static_cast<uint32_t>(used_)};
}

void RowText::Text(int32_t column, std::string_view utf8) {
  const auto from = static_cast<uint32_t>(used_);
  std::copy(utf8.begin(), utf8.end(), Room(utf8.size()));
  used_ += utf8.size();
  cells_[static_cast<size_t>(column)] = {CellKind::kString, from, static_cast<uint32_t>(used_)};
}

void RowText::Write(int32_t pos, bool first, std::string* out) const {
  // Room for the row's longest text is made first, and what is not used given back.
  const size_t start = out->size();
  out->resize(start + Most());
  out->resize(static_cast<size_t>(WriteAt(pos, first, out->data() + start) - out->data()));
}

size_t RowText::Most() const {
  // the commas, "" and CR LF; the position and the braces; the definition quoted
  size_t most = cells_.size() + 32 + 2 * definition_.size();
  for (const Span& cell : cells_) {
    // ", ", the key, and a text escaped (at most six bytes for one) and quoted, or a literal
    if (cell.kind != CellKind::kAbsent) most += 10 + longest_key_ + 6 * (cell.to - cell.from);
  }
  return most;
}

char* RowText::WriteAt(int32_t pos, bool first, char* at) const {
  if (!style_.objects()) {
    char* const start = at;
    at = StartCsvRow(pos, at);
    const bool lead = at != start || style_.pos_column || style_.definition_column;
    for (size_t i = 0; i < cells_.size(); ++i) {
      if (i > 0 || lead) *at++ = style_.delimiter;
      const Span& cell = cells_[i];
      if (cell.kind != CellKind::kAbsent) at = WriteCsvText(cell, at);
    }
    return EndCsvRow(start, at);
  }
  at = StartJsonRow(pos, first, at);
  for (size_t i = 0; i < cells_.size(); ++i) {
    const Span& cell = cells_[i];
    if (cell.kind != CellKind::kAbsent) at = WriteJsonCell(i, cell.kind, TextOf(cell), at);
  }
  return EndJsonRow(at);
}

size_t RowText::HeldMost(const ValueLayout& layout) const {
  return cells_.size() + 32 + 2 * definition_.size() +
         layout.values().size() * (10 + longest_key_ + 6 * kValueTextRoom);
}

char* RowText::WriteHeld(int32_t pos, bool first, const ValueLayout& layout,
                         const std::vector<FieldDefinition>& fields,
                         const std::vector<int32_t>& columns, const uint8_t* held, char* at,
                         int64_t in_block) const {
  char* const start = at;
  at = style_.objects() ? StartJsonRow(pos, first, at) : StartCsvRow(pos, at);
  const bool lead = style_.pos_column || style_.definition_column;
  size_t k = 0;
  size_t next = 0;  // CSV: the next column to write
  char text[kValueTextRoom];
  VisitHeldValues(
      layout, fields, held,
      [&](const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes) {
        if (k >= columns.size() || columns[k] < 0) {
          ++k;
          return;
        }
        const auto column = static_cast<size_t>(columns[k++]);
        CellKind kind = CellKind::kAbsent;
        if (style_.objects()) {
          const char* const end = WriteCell(entry, value, bytes, text, &kind);
          at = WriteJsonCell(column, kind, {text, static_cast<size_t>(end - text)}, at);
          return;
        }
        for (; next <= column; ++next) {
          if (next > 0 || lead) *at++ = style_.delimiter;
        }
        char* const end = WriteCell(entry, value, bytes, at, &kind);
        if (kind == CellKind::kTrue || kind == CellKind::kFalse) {
          at = WriteBoolean(kind, at);
          return;
        }
        const std::string_view written(at, static_cast<size_t>(end - at));
        if (!NeedsQuotes(written, style_.delimiter)) {
          at = end;
        } else {
          std::copy(written.begin(), written.end(), text);
          at = WriteCsvField({text, written.size()}, at, style_.delimiter);
        }
      },
      in_block);
  if (style_.objects()) return EndJsonRow(at);
  for (; next < cells_.size(); ++next) {
    if (next > 0 || lead) *at++ = style_.delimiter;
  }
  return EndCsvRow(start, at);
}

std::string_view RowText::TextOf(const Span& cell) const {
  return std::string_view(texts_).substr(cell.from, cell.to - cell.from);
}

char* RowText::WriteCsvText(const Span& cell, char* at) const {
  if (cell.kind == CellKind::kTrue || cell.kind == CellKind::kFalse) {
    return WriteBoolean(cell.kind, at);
  }
  return WriteCsvField(TextOf(cell), at, style_.delimiter);
}

char* RowText::StartCsvRow(int32_t pos, char* at) const {
  if (style_.pos_column) at = std::to_chars(at, at + 16, pos).ptr;
  if (style_.definition_column) {
    if (style_.pos_column) *at++ = style_.delimiter;
    at = WriteCsvField(definition_, at, style_.delimiter);
  }
  return at;
}

char* RowText::EndCsvRow(const char* start, char* at) const {
  if (at == start) at = std::copy_n("\"\"", 2, at);  // a blank line would read as no field at all
  return std::copy_n("\r\n", 2, at);
}

char* RowText::StartJsonRow(int32_t pos, bool first, char* at) const {
  constexpr std::string_view kStart = ",\n  {\"pos\": ";
  const std::string_view lead = style_.format == ExportFormat::kJsonLines ? kStart.substr(4)
                                : first                                   ? kStart.substr(1)
                                                                          : kStart;
  at = std::copy(lead.begin(), lead.end(), at);
  return std::to_chars(at, at + 16, pos).ptr;
}

char* RowText::EndJsonRow(char* at) const {
  *at++ = '}';
  if (style_.format == ExportFormat::kJsonLines) *at++ = '\n';
  return at;
}

char* RowText::WriteJsonCell(size_t column, CellKind kind, std::string_view text, char* at) const {
  *at++ = ',';
  *at++ = ' ';
  at = std::copy(keys_[column].begin(), keys_[column].end(), at);
  switch (kind) {
    case CellKind::kNumber:
      return std::copy(text.begin(), text.end(), at);
    case CellKind::kTrue:
    case CellKind::kFalse:
      return WriteBoolean(kind, at);
    case CellKind::kString:
      return WriteJsonString(text, at);
    default:
      return std::copy_n("null", 4, at);
  }
}

bool NeedsQuotes(std::string_view utf8, char delimiter) {
  return std::any_of(utf8.begin(), utf8.end(), [delimiter](char c) {
    return c == delimiter || c == '"' || c == '\r' || c == '\n';
  });
}

char* WriteJsonString(std::string_view utf8, char* at) {
  *at++ = '"';
  size_t run = 0;  // the start of the bytes that go out as they are, copied together
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && c != '"' && c != '\\') continue;
    at = std::copy(utf8.begin() + static_cast<std::ptrdiff_t>(run),
                   utf8.begin() + static_cast<std::ptrdiff_t>(i), at);
    run = i + 1;
    if (c == '"' || c == '\\') {
      *at++ = '\\';
      *at++ = c;
    } else if (const char* named = ShortEscape(c)) {
      at = std::copy_n(named, 2, at);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      at = std::copy_n(escape, 6, at);
    }
  }
  at = std::copy(utf8.begin() + static_cast<std::ptrdiff_t>(run), utf8.end(), at);
  *at++ = '"';
  return at;
}

char* WriteCsvField(std::string_view utf8, char* at, char delimiter) {
  if (!NeedsQuotes(utf8, delimiter)) return std::copy(utf8.begin(), utf8.end(), at);
  *at++ = '"';
  for (const char c : utf8) {
    if (c == '"') *at++ = '"';
    *at++ = c;
  }
  *at++ = '"';
  return at;
}

void AppendJsonString(std::string_view utf8, std::string* out) {
  const size_t start = out->size();
  out->resize(start + 6 * utf8.size() + 2);
  out->resize(static_cast<size_t>(WriteJsonString(utf8, out->data() + start) - out->data()));
}

}  // namespace lat

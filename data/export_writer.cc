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

}  // namespace

std::string TableHead(ExportFormat format, const std::vector<std::string>& names) {
  if (format == ExportFormat::kJson) return "[";
  RowText header(format, names);
  header.Start();
  for (size_t i = 0; i < names.size(); ++i) header.Text(static_cast<int32_t>(i), names[i]);
  std::string text;
  header.Write(0, true, &text);
  return text;
}

std::string TableTail(ExportFormat format, int64_t rows) {
  if (format == ExportFormat::kCsv) return {};
  return rows == 0 ? "]\n" : "\n]\n";
}

namespace {

std::string JsonKey(const std::string& name) {
  std::string key;
  AppendJsonString(name, &key);
  return key + ": ";
}

}  // namespace

RowText::RowText(ExportFormat format, const std::vector<std::string>& names)
    : format_(format), cells_(names.size()) {
  if (format != ExportFormat::kJson) return;
  for (const std::string& name : names) keys_.push_back(JsonKey(name));
  for (const std::string& key : keys_) longest_key_ = std::max(longest_key_, key.size());
}

void RowText::InsertColumns(const std::vector<std::string>& names, size_t from) {
  if (from >= names.size()) return;
  cells_.resize(cells_.size() + names.size() - from);
  if (format_ != ExportFormat::kJson) return;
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
}

char* RowText::Room(size_t n) {
  if (texts_.size() - used_ < n) texts_.resize(std::max(2 * texts_.size(), used_ + n));
  return texts_.data() + used_;
}

void RowText::Value(int32_t column, const FieldDefinition& entry, const ValueLayout::Value& value,
                    const uint8_t* bytes) {
  char* const at = Room(kValueTextRoom);
  CellKind kind = CellKind::kAbsent;
  char* const end = format_ == ExportFormat::kJson ? WriteJsonText(entry, value, bytes, at, &kind)
                                                   : WriteCsvText(entry, value, bytes, at, &kind);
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
  size_t most = cells_.size() + 32;  // the commas, "" and CR LF; the position and the braces
  for (const Span& cell : cells_) {
    // ", ", the key, and a text escaped (at most six bytes for one) and quoted, or a literal
    if (cell.kind != CellKind::kAbsent) most += 10 + longest_key_ + 6 * (cell.to - cell.from);
  }
  return most;
}

char* RowText::WriteAt(int32_t pos, bool first, char* at) const {
  if (format_ == ExportFormat::kCsv) {
    char* const start = at;
    for (size_t i = 0; i < cells_.size(); ++i) {
      if (i > 0) *at++ = ',';
      const Span& cell = cells_[i];
      if (cell.kind != CellKind::kAbsent) at = WriteCsvField(TextOf(cell), at);
    }
    return EndCsvRow(start, at);
  }
  at = StartJsonRow(pos, first, at);
  for (size_t i = 0; i < cells_.size(); ++i) {
    const Span& cell = cells_[i];
    if (cell.kind != CellKind::kAbsent) at = WriteJsonCell(i, cell.kind, TextOf(cell), at);
  }
  *at++ = '}';
  return at;
}

size_t RowText::HeldMost(const ValueLayout& layout) const {
  return cells_.size() + 32 + layout.values().size() * (10 + longest_key_ + 6 * kValueTextRoom);
}

char* RowText::WriteHeld(int32_t pos, bool first, const ValueLayout& layout,
                         const std::vector<FieldDefinition>& fields,
                         const std::vector<int32_t>& columns, const uint8_t* held, char* at,
                         int64_t in_block) const {
  char* const start = at;
  if (format_ == ExportFormat::kJson) at = StartJsonRow(pos, first, at);
  size_t k = 0;
  size_t next = 0;  // CSV: the next column to write
  char text[kValueTextRoom];
  VisitHeldValues(
      layout, fields, held,
      [&](const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes) {
        if (k >= columns.size()) return;
        const auto column = static_cast<size_t>(columns[k++]);
        CellKind kind = CellKind::kAbsent;
        if (format_ == ExportFormat::kJson) {
          const char* const end = WriteJsonText(entry, value, bytes, text, &kind);
          at = WriteJsonCell(column, kind, {text, static_cast<size_t>(end - text)}, at);
          return;
        }
        for (; next <= column; ++next) {
          if (next > 0) *at++ = ',';
        }
        char* const end = WriteCsvText(entry, value, bytes, at, &kind);
        const std::string_view written(at, static_cast<size_t>(end - at));
        if (!NeedsQuotes(written)) {
          at = end;
        } else {
          std::copy(written.begin(), written.end(), text);
          at = WriteCsvField({text, written.size()}, at);
        }
      },
      in_block);
  if (format_ == ExportFormat::kJson) {
    *at++ = '}';
    return at;
  }
  for (; next < cells_.size(); ++next) {
    if (next > 0) *at++ = ',';
  }
  return EndCsvRow(start, at);
}

std::string_view RowText::TextOf(const Span& cell) const {
  return std::string_view(texts_).substr(cell.from, cell.to - cell.from);
}

char* RowText::EndCsvRow(const char* start, char* at) {
  if (at == start) at = std::copy_n("\"\"", 2, at);  // a blank line would read as no field at all
  return std::copy_n("\r\n", 2, at);
}

char* RowText::StartJsonRow(int32_t pos, bool first, char* at) {
  constexpr std::string_view kStart = ",\n  {\"pos\": ";
  const std::string_view lead = first ? kStart.substr(1) : kStart;
  at = std::copy(lead.begin(), lead.end(), at);
  return std::to_chars(at, at + 16, pos).ptr;
}

char* RowText::WriteJsonCell(size_t column, CellKind kind, std::string_view text, char* at) const {
  *at++ = ',';
  *at++ = ' ';
  at = std::copy(keys_[column].begin(), keys_[column].end(), at);
  switch (kind) {
    case CellKind::kNumber:
      return std::copy(text.begin(), text.end(), at);
    case CellKind::kTrue:
      return std::copy_n("true", 4, at);
    case CellKind::kFalse:
      return std::copy_n("false", 5, at);
    case CellKind::kString:
      return WriteJsonString(text, at);
    default:
      return std::copy_n("null", 4, at);
  }
}

bool NeedsQuotes(std::string_view utf8) {
  return std::any_of(utf8.begin(), utf8.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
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

char* WriteCsvField(std::string_view utf8, char* at) {
  if (!NeedsQuotes(utf8)) return std::copy(utf8.begin(), utf8.end(), at);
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

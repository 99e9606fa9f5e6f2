#include "viewer/cli/export_writer.h"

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
}

void RowText::InsertColumns(const std::vector<std::string>& names, size_t from) {
  if (from >= names.size()) return;
  cells_.resize(cells_.size() + names.size() - from);
  if (format_ != ExportFormat::kJson) return;
  const size_t last = keys_.empty() ? 0 : keys_.size() - 1;
  std::vector<std::string> added;
  for (size_t i = from; i < names.size(); ++i) added.push_back(JsonKey(names[i]));
  keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(last),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

void RowText::Start() {
  for (Span& cell : cells_) cell.kind = CellKind::kAbsent;
  texts_.clear();
}

void RowText::Value(int32_t column, const FieldDefinition& entry, const ValueLayout::Value& value,
                    const uint8_t* bytes) {
  const auto from = static_cast<uint32_t>(texts_.size());
  const CellKind kind = format_ == ExportFormat::kJson
                            ? AppendJsonText(entry, value, bytes, &texts_)
                            : AppendCsvText(entry, value, bytes, &texts_);
  cells_[static_cast<size_t>(column)] = {kind, from, static_cast<uint32_t>(texts_.size())};
}

void RowText::Text(int32_t column, std::string_view utf8) {
  const auto from = static_cast<uint32_t>(texts_.size());
  texts_.append(utf8);
  cells_[static_cast<size_t>(column)] = {CellKind::kString, from,
                                         static_cast<uint32_t>(texts_.size())};
}

void RowText::Write(int32_t pos, bool first, std::string* out) const {
  if (format_ == ExportFormat::kJson) {
    WriteJson(pos, first, out);
  } else {
    WriteCsv(out);
  }
}

void RowText::WriteCsv(std::string* out) const {
  const size_t start = out->size();
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (i > 0) *out += ',';
    const Span& cell = cells_[i];
    if (cell.kind == CellKind::kAbsent) continue;
    AppendCsvField(std::string_view(texts_).substr(cell.from, cell.to - cell.from), out);
  }
  if (out->size() == start) *out += "\"\"";  // a blank line would read as no field at all
  *out += "\r\n";
}

void RowText::WriteJson(int32_t pos, bool first, std::string* out) const {
  *out += first ? "\n" : ",\n";
  *out += "  {\"pos\": ";
  char digits[16];
  out->append(digits, std::to_chars(digits, digits + sizeof digits, pos).ptr);
  for (size_t i = 0; i < cells_.size(); ++i) {
    const Span& cell = cells_[i];
    if (cell.kind == CellKind::kAbsent) continue;
    *out += ", ";
    *out += keys_[i];
    const std::string_view text = std::string_view(texts_).substr(cell.from, cell.to - cell.from);
    switch (cell.kind) {
      case CellKind::kNumber:
        *out += text;
        break;
      case CellKind::kTrue:
        *out += "true";
        break;
      case CellKind::kFalse:
        *out += "false";
        break;
      case CellKind::kString:
        AppendJsonString(text, out);
        break;
      default:
        *out += "null";
    }
  }
  *out += '}';
}

void AppendJsonString(std::string_view utf8, std::string* out) {
  *out += '"';
  size_t run = 0;  // the start of the bytes that go out as they are, appended together
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && c != '"' && c != '\\') continue;
    out->append(utf8, run, i - run);
    run = i + 1;
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += c;
    } else if (const char* named = ShortEscape(c)) {
      *out += named;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      *out += escape;
    }
  }
  out->append(utf8, run);
  *out += '"';
}

void AppendCsvField(std::string_view utf8, std::string* out) {
  const bool plain = std::none_of(utf8.begin(), utf8.end(), [](char c) {
    return c == ',' || c == '"' || c == '\r' || c == '\n';
  });
  if (plain) {
    *out += utf8;
    return;
  }
  *out += '"';
  for (const char c : utf8) {
    if (c == '"') *out += '"';
    *out += c;
  }
  *out += '"';
}

}  // namespace lat

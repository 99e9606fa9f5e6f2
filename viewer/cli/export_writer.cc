#include "viewer/cli/export_writer.h"

#include <algorithm>
#include <cstdio>

namespace lat {
namespace {

class CsvWriter : public ExportWriter {
 public:
  explicit CsvWriter(std::ostream& out) : out_(out) {}

  void Begin(const std::vector<std::string>& names) override {
    Start();
    for (const std::string& name : names) Field(name);
    Finish();
  }
  void Row(int32_t, const std::vector<Cell>& cells) override {
    Start();
    for (const Cell& cell : cells) Field(cell.kind == CellKind::kAbsent ? "" : cell.text);
    Finish();
  }
  void End() override {}

 private:
  void Start() {
    line_.clear();
    fields_ = 0;
  }
  void Field(std::string_view text) {
    if (fields_++ > 0) line_ += ',';
    AppendCsvField(text, &line_);
  }
  void Finish() {
    if (line_.empty()) line_ = "\"\"";  // a blank line would read as no field at all
    line_ += "\r\n";
    out_ << line_;
  }

  std::ostream& out_;
  std::string line_;
  size_t fields_ = 0;
};

class JsonWriter : public ExportWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  void Begin(const std::vector<std::string>& names) override {
    keys_.clear();
    for (const std::string& name : names) {
      std::string key;
      AppendJsonString(name, &key);
      keys_.push_back(key + ": ");
    }
    out_ << '[';
  }
  void Row(int32_t pos, const std::vector<Cell>& cells) override {
    line_.assign(rows_++ == 0 ? "\n" : ",\n");
    line_ += "  {\"pos\": ";
    line_ += std::to_string(pos);
    for (size_t i = 0; i < cells.size(); ++i) {
      if (cells[i].kind == CellKind::kAbsent) continue;
      line_ += ", ";
      line_ += keys_[i];
      Value(cells[i]);
    }
    line_ += '}';
    out_ << line_;
  }
  void End() override { out_ << (rows_ == 0 ? "]\n" : "\n]\n"); }

 private:
  void Value(const Cell& cell) {
    switch (cell.kind) {
      case CellKind::kNumber:
        line_ += cell.text;
        break;
      case CellKind::kTrue:
        line_ += "true";
        break;
      case CellKind::kFalse:
        line_ += "false";
        break;
      case CellKind::kString:
        AppendJsonString(cell.text, &line_);
        break;
      default:
        line_ += "null";
    }
  }

  std::ostream& out_;
  std::vector<std::string> keys_;
  std::string line_;
  int64_t rows_ = 0;
};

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

std::unique_ptr<ExportWriter> NewExportWriter(ExportFormat format, std::ostream& out) {
  if (format == ExportFormat::kJson) return std::make_unique<JsonWriter>(out);
  return std::make_unique<CsvWriter>(out);
}

void AppendJsonString(std::string_view utf8, std::string* out) {
  *out += '"';
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += c;
    } else if (const char* named = ShortEscape(c)) {
      *out += named;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      *out += escape;
    } else {
      *out += c;
    }
  }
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

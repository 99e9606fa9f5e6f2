#include "viewer/cli/export_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace lat {
namespace {

class CsvWriter : public ExportWriter {
 public:
  explicit CsvWriter(BatchedOutput& out) : out_(out), text_(out.text()) {}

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
  void End() override { out_.Flush(); }

 private:
  void Start() {
    start_ = text_.size();
    fields_ = 0;
  }
  void Field(std::string_view text) {
    if (fields_++ > 0) text_ += ',';
    AppendCsvField(text, &text_);
  }
  void Finish() {
    if (text_.size() == start_) text_ += "\"\"";  // a blank line would read as no field at all
    text_ += "\r\n";
    out_.LineDone();
  }

  BatchedOutput& out_;
  std::string& text_;
  size_t start_ = 0;
  size_t fields_ = 0;
};

class JsonWriter : public ExportWriter {
 public:
  explicit JsonWriter(BatchedOutput& out) : out_(out), text_(out.text()) {}

  void Begin(const std::vector<std::string>& names) override {
    keys_.clear();
    for (const std::string& name : names) {
      std::string key;
      AppendJsonString(name, &key);
      keys_.push_back(key + ": ");
    }
    text_ += '[';
  }
  void Row(int32_t pos, const std::vector<Cell>& cells) override {
    text_ += rows_++ == 0 ? "\n" : ",\n";
    text_ += "  {\"pos\": ";
    char digits[16];
    text_.append(digits, std::to_chars(digits, digits + sizeof digits, pos).ptr);
    for (size_t i = 0; i < cells.size(); ++i) {
      if (cells[i].kind == CellKind::kAbsent) continue;
      text_ += ", ";
      text_ += keys_[i];
      Value(cells[i]);
    }
    text_ += '}';
    out_.LineDone();
  }
  void End() override {
    text_ += rows_ == 0 ? "]\n" : "\n]\n";
    out_.Flush();
  }

 private:
  void Value(const Cell& cell) {
    switch (cell.kind) {
      case CellKind::kNumber:
        text_ += cell.text;
        break;
      case CellKind::kTrue:
        text_ += "true";
        break;
      case CellKind::kFalse:
        text_ += "false";
        break;
      case CellKind::kString:
        AppendJsonString(cell.text, &text_);
        break;
      default:
        text_ += "null";
    }
  }

  BatchedOutput& out_;
  std::string& text_;
  std::vector<std::string> keys_;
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

std::unique_ptr<ExportWriter> NewExportWriter(ExportFormat format, BatchedOutput& out) {
  if (format == ExportFormat::kJson) return std::make_unique<JsonWriter>(out);
  return std::make_unique<CsvWriter>(out);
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

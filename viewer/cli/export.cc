#include "viewer/cli/export.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/native_file.h"
#include "data/list_table.h"
#include "data/workbook.h"
#include "latapi/database_file.h"
#include "viewer/cli/commands.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

struct ExportRequest {
  TableStyle style;
  std::optional<Text> output;
};

// The value of an option, when given.
const Text* OptionValue(const CommandLine& line, std::string_view name) {
  const auto found = line.options.find(name);
  return found == line.options.end() ? nullptr : &found->second;
}

bool ReadFormat(const Text& name, ExportFormat* format) {
  static constexpr std::pair<std::string_view, ExportFormat> kFormats[] = {
      {"csv", ExportFormat::kCsv},
      {"json", ExportFormat::kJson},
      {"jsonl", ExportFormat::kJsonLines},
      {"xlsx", ExportFormat::kXlsx}};
  for (const auto& [known, value] : kFormats) {
    if (name == known) *format = value;
  }
  return std::any_of(std::begin(kFormats), std::end(kFormats),
                     [&](const auto& known) { return name == known.first; });
}

// One byte that no value's text begins a field with: not a quote, CR or LF. "\t" is the tab.
bool ReadDelimiter(const Text& text, char* delimiter) {
  const Text tab = "\\t";
  if (text != tab && text.size() != 1) return false;
  *delimiter = text == tab ? '\t' : text[0];
  return *delimiter != '"' && *delimiter != '\r' && *delimiter != '\n' && *delimiter != '\0';
}

std::vector<std::string> SplitColumns(const Text& list) {
  std::vector<std::string> names;
  const std::string utf8 = ToUtf8(list);
  for (size_t from = 0; from <= utf8.size();) {
    const size_t end = std::min(utf8.find(',', from), utf8.size());
    names.push_back(utf8.substr(from, end - from));
    from = end + 1;
  }
  return names;
}

bool ReadRequest(const CommandLine& line, ExportRequest* request, std::string* error) {
  TableStyle& style = request->style;
  if (const Text* format = OptionValue(line, "--format"); format != nullptr) {
    if (!ReadFormat(*format, &style.format)) {
      *error = "ukjent format: " + Shown(*format) + " (csv, json, jsonl eller xlsx)";
      return false;
    }
    if (style.format == ExportFormat::kXlsx && !WorkbookSupported()) {
      *error = "denne utgaven av programmet er laget uten xlsx";
      return false;
    }
  }
  if (const Text* delimiter = OptionValue(line, "--delimiter"); delimiter != nullptr) {
    if (!ReadDelimiter(*delimiter, &style.delimiter)) {
      *error =
          "skilletegnet må være ett tegn (ikke \", CR eller LF), eller \\t: " + Shown(*delimiter);
      return false;
    }
  }
  if (const Text* columns = OptionValue(line, "--columns"); columns != nullptr) {
    style.columns = SplitColumns(*columns);
  }
  style.shown = line.flags.contains("--shown");
  style.header = !line.flags.contains("--no-header");
  style.bom = line.flags.contains("--bom");
  // "-" is standard output.
  if (const Text* output = OptionValue(line, "--output"); output != nullptr && *output != "-") {
    request->output = *output;
  }
  if (style.format == ExportFormat::kXlsx && !request->output) {
    *error = "--format xlsx skriver en arbeidsbok til en fil: --output FIL mangler";
    return false;
  }
  return true;
}

// The workbook at the output, its sheet named after the file.
int ExportWorkbook(DatabaseFile& db, int32_t pos, const ExportRequest& request, std::ostream& err) {
  const Text& path = *request.output;
  const std::string sheet = PlatformPath(path).stem().string();  // the platform's UTF-8
  std::string error;
  std::string unknown;
  const TableEnd end = WriteWorkbook(db, pos, request.style, path, sheet, {}, &error, &unknown);
  if (end == TableEnd::kUnknownColumn) {
    return UsageError(kExportCommand, "listen har ingen kolonne " + unknown, err);
  }
  if (end == TableEnd::kSinkFailed) {
    err << "lattisan export: kan ikke skrive " << Shown(path) << ": " << error << "\n";
    return kExitDamaged;
  }
  if (end == TableEnd::kWhole) return kExitOk;
  err << "lattisan export: listen kunne ikke leses hel; tabellen slutter der (se lattisan "
         "check)\n";
  return kExitDamaged;
}

}  // namespace

int ExportCommand(const std::vector<Text>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  if (int status = HandleCommandLine(kExportCommand, args, &line, out, err); status >= 0) {
    return status;
  }
  ExportRequest request;
  std::string error;
  if (!ReadRequest(line, &request, &error)) return UsageError(kExportCommand, error, err);
  DatabaseFile db;
  if (!OpenForReading(db, line.file, err)) return kExitCannotOpen;
  if (!HoldsDatabase(db, kExportCommand, err)) return kExitDamaged;
  const int32_t pos = line.position.value_or(db.Datapointer.Current.Pos());
  if (!LoadPosition(db, kExportCommand, pos, err)) return kExitUsage;

  std::ofstream file;
  if (request.output) {
    // Neither the database nor the files the program itself keeps, not even by a slip.
    if (const std::string_view refused = ProtectedOutput(*request.output, db.FileName);
        !refused.empty()) {
      return UsageError(kExportCommand, refused, err);
    }
    if (const Text why = NotAnOutputFile(*request.output); !why.empty()) {
      err << "lattisan export: kan ikke skrive til " << Shown(*request.output) << ": " << Shown(why)
          << "\n";
      return kExitDamaged;
    }
    if (request.style.format == ExportFormat::kXlsx) return ExportWorkbook(db, pos, request, err);
    file.open(PlatformPath(*request.output), std::ios::binary | std::ios::trunc);
  }
  std::ostream& sink = request.output ? file : out;
  if (!sink) {
    err << "lattisan export: kan ikke skrive til " << Shown(*request.output) << "\n";
    return kExitDamaged;
  }
  std::string unknown;
  const TableEnd end = WriteTable(db, pos, request.style, sink, !request.output, {}, &unknown);
  if (end == TableEnd::kUnknownColumn) {
    return UsageError(kExportCommand, "listen har ingen kolonne " + unknown, err);
  }
  const bool whole = end == TableEnd::kWhole;
  sink.flush();
  if (!sink) {
    err << "lattisan export: skrivingen mislyktes\n";
    return kExitDamaged;
  }
  if (whole) return kExitOk;
  err << "lattisan export: listen kunne ikke leses hel; tabellen slutter der (se lattisan "
         "check)\n";
  return kExitDamaged;
}

}  // namespace lat

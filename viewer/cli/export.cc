#include "viewer/cli/export.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "common/native_file.h"
#include "data/list_table.h"
#include "data/new_file.h"
#include "data/output_file.h"
#include "data/output_stream.h"
#include "data/workbook.h"
#include "latapi/database_file.h"
#include "latapi/value_walk.h"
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

int ListCut(std::ostream& err) {
  err << "lattisan export: listen kunne ikke leses hel; tabellen slutter der (se lattisan "
         "check)\n";
  return kExitDamaged;
}

// What a table's end says, once its output is written.
int TableEndStatus(TableEnd end, const std::string& unknown, std::ostream& err) {
  if (end == TableEnd::kUnknownColumn) {
    return UsageError(kExportCommand, "listen har ingen kolonne " + unknown, err);
  }
  return end == TableEnd::kWhole ? kExitOk : ListCut(err);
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
  PasswordsShown() = line.flags.count("--passwords") != 0;
  DatabaseFile db;
  if (!OpenForReading(db, line.file, err)) return kExitCannotOpen;
  if (!HoldsDatabase(db, kExportCommand, err)) return kExitDamaged;
  const int32_t pos = line.position.value_or(db.Datapointer.Current.Pos());
  if (!LoadPosition(db, kExportCommand, pos, err)) return kExitUsage;

  std::string unknown;
  if (!request.output) {
    const TableEnd end = WriteTable(db, pos, request.style, out, true, {}, &unknown);
    out.flush();
    if (!out) return kExitDamaged;  // why, the program tells: it checks standard output
    return TableEndStatus(end, unknown, err);
  }
  const Text& output = *request.output;
  // Neither the database nor the files the program itself keeps, not even by a slip.
  if (const std::string_view refused = ProtectedOutput(output, db.FileName); !refused.empty()) {
    return UsageError(kExportCommand, refused, err);
  }
  auto cannot_write = [&](std::string_view why) {
    err << "lattisan export: kan ikke skrive til " << Shown(output) << ": " << why << "\n";
    return kExitDamaged;
  };
  if (const Text why = NotAnOutputFile(output); !why.empty()) return cannot_write(Shown(why));
  // Written beside the name and put in its place only whole: a failed or stopped run leaves
  // the file that was there as it was.
  NewFile file(output, true);
  file.ProtectFilesOf(db.FileName);
  if (!file.Create()) return cannot_write(file.error());
  TableEnd end;
  if (request.style.format == ExportFormat::kXlsx) {
    // The workbook's writer opens the new file by its name; its sheet is named after the output.
    const std::string sheet = PlatformPath(output).stem().string();  // the platform's UTF-8
    end = WriteWorkbook(db, pos, request.style, FromPlatform(file.temporary()), sheet, {}, &error,
                        &unknown);
    if (end == TableEnd::kSinkFailed) return cannot_write(error);
  } else {
    DescriptorOutput buffer(file.fd());
    std::ostream sink(&buffer);
    end = WriteTable(db, pos, request.style, sink, false, {}, &unknown);
    sink.flush();
    if (buffer.error() != 0) return cannot_write(WriteFailureText(buffer.error()));
  }
  if (end == TableEnd::kUnknownColumn) return TableEndStatus(end, unknown, err);
  if (!file.Publish()) return cannot_write(file.error());
  return TableEndStatus(end, unknown, err);
}

}  // namespace lat

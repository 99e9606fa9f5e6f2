#include "viewer/cli/export.h"

#include <optional>

#include "data/list_table.h"
#include "data/new_file.h"
#include "data/output_file.h"
#include "data/output_stream.h"
#include "latapi/database_file.h"
#include "viewer/cli/commands.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

struct ExportRequest {
  ExportFormat format = ExportFormat::kCsv;
  std::optional<Text> output;
};

bool ReadRequest(const CommandLine& line, ExportRequest* request, std::string* error) {
  if (auto format = line.options.find("--format"); format != line.options.end()) {
    if (format->second == "json") {
      request->format = ExportFormat::kJson;
    } else if (format->second != "csv") {
      *error = "ukjent format: " + Shown(format->second) + " (csv eller json)";
      return false;
    }
  }
  if (auto output = line.options.find("--output"); output != line.options.end()) {
    request->output = output->second;
  }
  return true;
}

int ListCut(std::ostream& err) {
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
  const int32_t pos = line.position.value_or(db.Datapointer.Current.Pos());
  if (!LoadPosition(db, kExportCommand, pos, err)) return kExitUsage;

  if (!request.output) {
    const TableEnd end = WriteTable(db, pos, request.format, out, true, {});
    out.flush();
    if (!out) return kExitDamaged;  // why, the program tells: it checks standard output
    return end == TableEnd::kWhole ? kExitOk : ListCut(err);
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
  DescriptorOutput buffer(file.fd());
  std::ostream sink(&buffer);
  const TableEnd end = WriteTable(db, pos, request.format, sink, false, {});
  sink.flush();
  if (buffer.error() != 0) return cannot_write(WriteFailureText(buffer.error()));
  if (!file.Publish()) return cannot_write(file.error());
  return end == TableEnd::kWhole ? kExitOk : ListCut(err);
}

}  // namespace lat

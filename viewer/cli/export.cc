#include "viewer/cli/export.h"

#include <fstream>
#include <optional>

#include "common/native_file.h"
#include "data/list_table.h"
#include "latapi/database_file.h"
#include "latapi/value_walk.h"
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
    file.open(PlatformPath(*request.output), std::ios::binary | std::ios::trunc);
  }
  std::ostream& sink = request.output ? file : out;
  if (!sink) {
    err << "lattisan export: kan ikke skrive til " << Shown(*request.output) << "\n";
    return kExitDamaged;
  }
  const bool whole =
      WriteTable(db, pos, request.format, sink, !request.output, {}) == TableEnd::kWhole;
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

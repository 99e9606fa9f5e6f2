// lattisan: the viewer's companion on the command line, one subcommand per task.
#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/terminal.h"
#include "common/text.h"
#include "common/version.h"
#include "data/output_stream.h"
#include "data/progress.h"
#include "ls_reg/environment.h"
#include "ls_reg/platform.h"
#include "ls_reg/warnings.h"
#include "viewer/cli/command_line.h"
#include "viewer/cli/commands.h"
#include "viewer/cli/exit_status.h"

namespace {

int UsageError(std::string_view message) {
  std::cerr << "lattisan: " << message << "\nSe lattisan --help.\n";
  return lat::kExitUsage;
}

int RunProgram(int argc, char** argv) {
  if (argc < 2) return UsageError("kommando mangler");
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    std::cout << lat::MainHelp();
    return lat::kExitOk;
  }
  if (first == "--version") {
    std::cout << "lattisan " << lat::kVersion << "\n";
    return lat::kExitOk;
  }
  const lat::Subcommand* command = lat::FindSubcommand(first);
  if (command == nullptr)
    return UsageError("ukjent kommando: " + lat::Shown(lat::FromPlatform(first)));
  std::vector<lat::Text> args;
  for (int i = 2; i < argc; ++i) args.push_back(lat::FromPlatform(argv[i]));
  if (command->spec->help.empty() && std::find(args.begin(), args.end(), "--help") != args.end()) {
    std::cout << lat::SummaryHelp(*command->spec);
    return lat::kExitOk;
  }
  lat::UseTerminalForProgress();
  lat::SetWritesNothing(true);
  lat::EnvironmentStart(argc, argv);
  lat::TellUserWarnings(std::cerr, "lattisan");
  const int status = lat::RunGuarded(
      first, [&] { return command->run(args, std::cout, std::cerr); }, std::cerr);
  lat::EnvironmentStop();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  lat::ProgramArguments arguments(argc, argv);
  argc = arguments.count();
  argv = arguments.values();
  lat::PrepareStandardStreams();
  lat::CheckStandardOutput();
  lat::GuardTerminalOutput();
  const int status = RunProgram(argc, argv);
  // A command's output cut short is its failure, whatever it did besides.
  const std::string_view command = argc < 2 ? "" : std::string_view(argv[1]);
  return lat::EndStandardOutput(
      lat::FindSubcommand(command) != nullptr ? "lattisan " + std::string(command) : "lattisan",
      status, std::cerr);
}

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

// The command's status; *name is the command's name once it is known.
int RunProgram(int argc, char** argv, std::string_view* name) {
  // The family's switches may stand before the command too.
  int at = 1;
  for (bool takes_value = false; at < argc && lat::IsEnvironmentSwitch(argv[at], &takes_value);) {
    at += takes_value ? 2 : 1;
  }
  if (at >= argc) return UsageError("kommando mangler");
  std::string_view first = argv[at];
  std::vector<lat::Text> args;
  for (int i = 1; i < argc; ++i) {
    if (i != at) args.push_back(lat::FromPlatform(argv[i]));
  }
  // help COMMAND is COMMAND --help.
  if (first == "help" && at + 1 < argc && lat::FindSubcommand(argv[at + 1]) != nullptr) {
    first = argv[at + 1];
    args = {"--help"};
  } else if (first == "--help" || first == "-h" || first == "help") {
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
  *name = first;
  if (command->spec->help.empty() && std::any_of(args.begin(), args.end(), [](const auto& arg) {
        return arg == "--help" || arg == "-h";
      })) {
    std::cout << lat::SummaryHelp(*command->spec);
    return lat::kExitOk;
  }
  lat::UseTerminalForProgress();
  lat::SetWritesNothing(true);
  lat::EnvironmentStart(argc, argv);
  lat::TellUserWarnings(std::cerr, "lattisan");
  // Several files: each in turn under a heading, the worst exit status for the whole.
  std::vector<std::vector<lat::Text>> runs = lat::ArgsPerFile(*command->spec, args);
  const bool headings = !runs.empty();
  if (!headings) runs.push_back(args);
  int status = lat::kExitOk;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (headings) {
      lat::CommandLine line;
      std::string ignored;
      lat::ParseCommandLine(*command->spec, runs[i], &line, &ignored);
      std::cout << (i > 0 ? "\n" : "") << "==> " << lat::Shown(line.file) << " <==\n";
    }
    const int run_status = lat::RunGuarded(
        first, [&] { return command->run(runs[i], std::cout, std::cerr); }, std::cerr);
    status = std::max(status, run_status);
  }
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
  std::string_view command;
  const int status = RunProgram(argc, argv, &command);
  // A command's output cut short is its failure, whatever it did besides.
  return lat::EndStandardOutput(
      command.empty() ? "lattisan" : "lattisan " + std::string(command), status, std::cerr);
}

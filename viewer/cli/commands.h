// The subcommands of lattisan, one description each (CommandSpec: its name, usage line, summary,
// help page and options), in the order of `lattisan --help`. The help, the parsing of each
// command's arguments and the checks of the manual page and the README read them from here.
#ifndef LAT_VIEWER_CLI_COMMANDS_H_
#define LAT_VIEWER_CLI_COMMANDS_H_

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "viewer/cli/command_line.h"

namespace lat {

extern const CommandSpec kShowCommand;
extern const CommandSpec kTreeCommand;
extern const CommandSpec kExportCommand;
extern const CommandSpec kCheckCommand;
extern const CommandSpec kInfoCommand;
extern const CommandSpec kConvertCommand;
extern const CommandSpec kBrowseCommand;
extern const CommandSpec kRecoverCommand;

using RunCommand = int (*)(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

struct Subcommand {
  const CommandSpec* spec;
  RunCommand run;
  const bool* built = nullptr;  // false in a build without what it needs: left out of the help
};

// Every subcommand, in the order of the help.
std::span<const Subcommand> Subcommands();

// The subcommand of that name, or none.
const Subcommand* FindSubcommand(std::string_view name);

// What `lattisan --help` prints: each command's usage and summary between the program's lines.
std::string MainHelp();

// What `lattisan COMMAND --help` prints for a command without a help page of its own: the usage
// line and the summary.
std::string SummaryHelp(const CommandSpec& spec);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_COMMANDS_H_

// The command line shared by the subcommands that read a database: FIL, an optional POS and
// options that each take a value. The runtime environment's switches are passed over.
#ifndef LAT_VIEWER_CLI_COMMAND_LINE_H_
#define LAT_VIEWER_CLI_COMMAND_LINE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "data/output_file.h"
#include "data/output_text.h"

namespace lat {

class DatabaseFile;

// What an option's value may be, for the completion: one of the words, a file, or without
// either the user's own.
struct OptionValues {
  std::span<const std::string_view> words = {};
  bool file = false;
};

// The program's name before each usage line.
inline constexpr std::string_view kProgramPrefix = "lattisan ";

struct CommandSpec {
  std::string_view name = {};   // "tree"
  std::string_view usage = {};  // "lattisan tree FIL [POS] [--depth N]"
  // Its lines in `lattisan --help`, below the usage line (indented there).
  std::string_view summary = {};
  // Shown by `lattisan NAME --help` after the usage line. Without one, --help anywhere on the
  // command line shows the usage line and the summary, before the arguments are parsed.
  std::string_view help = {};
  bool takes_position = false;
  std::span<const std::string_view> options = {};  // "--depth"; every option takes a value
  // The value of each option, for the message when it is missing; without: "verdi".
  std::span<const std::string_view> value_names = {};
  // The values of each option, for the completion; without: the user's own.
  std::span<const OptionValues> values = {};
  std::span<const std::string_view> flags = {};  // "--force"; options that take no value
  bool takes_output = false;   // a second argument, UT, names the file the command writes
  bool several_files = false;  // FIL... : the command runs on each file in turn
};

struct CommandLine {
  Text file;
  std::vector<Text> more_files;   // after the first, for a command of several files
  std::vector<size_t> file_args;  // the index in args of each file
  std::optional<int32_t> position;
  std::map<std::string, Text, std::less<>> options;  // the last value given wins
  std::set<std::string, std::less<>> flags;
  Text output;
  bool help = false;
};

// Takes each option's value in the order given; false, with the reason in *error, refuses it.
using OptionTaker =
    std::function<bool(std::string_view option, const Text& value, std::string* error)>;

// False, with the reason in *error, on a usage error. "--help" anywhere asks for the help.
bool ParseCommandLine(const CommandSpec& spec, const std::vector<Text>& args, CommandLine* line,
                      std::string* error, const OptionTaker& take = {});

// One of the runtime environment's switches (--debug, -install, -ip ADRESSE, --user NAVN,
// also as --user=NAVN); *takes_value when the next argument is its value.
bool IsEnvironmentSwitch(std::string_view arg, bool* takes_value);

// For a command of several files given more than one: the arguments of a run on each file, the
// other files left out; empty otherwise (and on a usage error, which the run reports).
std::vector<std::vector<Text>> ArgsPerFile(const CommandSpec& spec, const std::vector<Text>& args);

// Parses args; on --help prints the help to out and returns kExitOk, on a usage error prints
// the reason and the usage to err and returns kExitUsage; otherwise returns -1.
int HandleCommandLine(const CommandSpec& spec, const std::vector<Text>& args, CommandLine* line,
                      std::ostream& out, std::ostream& err);

// run(), the work of the subcommand `name`, ended by a message on err and kExitDamaged when it
// runs out of memory or meets another exception, never by an exception left to end the process.
int RunGuarded(std::string_view name, const std::function<int()>& run, std::ostream& err);

// "lattisan NAME: message" and the usage line on err; kExitUsage.
int UsageError(const CommandSpec& spec, std::string_view message, std::ostream& err);
// Whether the command may write its output file line.output, reading db: -1 when it may, else
// its exit status, the reason written to err. Never the database itself, the settings or the
// log, nothing but a regular file, and one that exists only with --force.
int RefusedOutput(const CommandSpec& spec, const CommandLine& line, DatabaseFile& db,
                  std::ostream& err);

// A whole number, all of text.
bool ParseNumber(std::string_view text, int32_t* value);

// Opens the file with writes refused. False, with the reason on err, when it cannot be opened;
// a file larger than positions reach is opened, and said so on err.
bool OpenForReading(DatabaseFile& db, const Text& file, std::ostream& err);
// That db's file is larger than positions reach, on err; nothing for any other.
void ReportTooLarge(DatabaseFile& db, std::ostream& err);
// Why db's file (db.FileName) could not be opened, on err.
void ReportCannotOpen(const DatabaseFile& db, std::ostream& err);

// False, with the message on err, when the file holds no database: no pointer record at its
// start (an empty file, a text, random bytes). The cursor stays where the open put it.
bool HoldsDatabase(DatabaseFile& db, const CommandSpec& spec, std::ostream& err);

// Loads the record at POS. False, with the reason on err, when there is no pointer record.
bool LoadPosition(DatabaseFile& db, const CommandSpec& spec, int32_t pos, std::ostream& err);

}  // namespace lat

#endif  // LAT_VIEWER_CLI_COMMAND_LINE_H_

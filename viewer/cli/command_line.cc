#include "viewer/cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <new>

#include "data/new_file.h"
#include "data/tree_walk.h"
#include "latapi/database_file.h"
#include "latapi/file_system.h"
#include "latapi/io_errors.h"
#include "latapi/open.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

// A negative number is a POS (refused later, as outside the file), not an option.
bool LooksLikeOption(std::string_view arg) {
  int32_t number = 0;
  return arg.size() > 1 && arg[0] == '-' && !ParseNumber(arg, &number);
}

bool Fail(std::string* error, std::string message) {
  *error = std::move(message);
  return false;
}

bool TakePositional(const CommandSpec& spec, std::string_view arg, int positionals,
                    CommandLine* line, std::string* error) {
  if (positionals == 0) {
    line->file = Text(arg);
    return true;
  }
  if (positionals == 1 && spec.takes_output) {
    line->output = Text(arg);
    return true;
  }
  int32_t position = 0;
  const bool number = ParseNumber(arg, &position);
  if (spec.several_files && !(spec.takes_position && number)) {
    line->more_files.emplace_back(arg);
    return true;
  }
  if (line->position || !spec.takes_position) {
    return Fail(error, "for mange argumenter: " + Shown(arg));
  }
  if (!number) return Fail(error, "POS er ikke et heltall: " + Shown(arg));
  line->position = position;
  return true;
}

// args[i] was taken as a positional: its index, when it was a file.
void NoteFile(CommandLine& line, size_t i) {
  if (line.file_args.size() < 1 + line.more_files.size() && line.output.empty()) {
    line.file_args.push_back(i);
  }
}

// The index of arg in spec.options; -1 for none.
int32_t OptionIndex(const CommandSpec& spec, std::string_view arg) {
  const auto found = std::find(spec.options.begin(), spec.options.end(), arg);
  return found == spec.options.end() ? -1 : static_cast<int32_t>(found - spec.options.begin());
}

std::string_view ValueName(const CommandSpec& spec, int32_t option) {
  const auto index = static_cast<size_t>(option);
  return index < spec.value_names.size() ? spec.value_names[index] : "verdi";
}

}  // namespace

bool IsEnvironmentSwitch(std::string_view arg, bool* takes_value) {
  *takes_value = arg == "-ip" || arg == "--user";
  return *takes_value || arg == "--debug" || arg == "-install" || arg.starts_with("--user=") ||
         arg.starts_with("-ip=");
}

std::vector<std::vector<Text>> ArgsPerFile(const CommandSpec& spec, const std::vector<Text>& args) {
  CommandLine line;
  std::string error;
  if (!spec.several_files || !ParseCommandLine(spec, args, &line, &error) || line.help ||
      line.more_files.empty()) {
    return {};
  }
  std::vector<std::vector<Text>> runs;
  for (const size_t file : line.file_args) {
    std::vector<Text>& run = runs.emplace_back();
    for (size_t i = 0; i < args.size(); ++i) {
      if (i == file ||
          std::find(line.file_args.begin(), line.file_args.end(), i) == line.file_args.end()) {
        run.push_back(args[i]);
      }
    }
  }
  return runs;
}

bool ParseNumber(std::string_view text, int32_t* value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseCommandLine(const CommandSpec& spec, const std::vector<Text>& args, CommandLine* line,
                      std::string* error, const OptionTaker& take) {
  *line = CommandLine{};
  int positionals = 0;
  bool options_end = false;  // after "--" every argument is FIL, POS or UT
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (options_end || !arg.starts_with('-')) {
      if (!TakePositional(spec, arg, positionals++, line, error)) return false;
      NoteFile(*line, i);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      line->help = true;
      return true;
    }
    // --option=value, as one argument.
    std::optional<Text> joined;
    if (const size_t equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      joined = Text(arg.substr(equals + 1));
      arg = arg.substr(0, equals);
    }
    bool takes_value = false;
    const int32_t option = OptionIndex(spec, arg);
    if (IsEnvironmentSwitch(arg, &takes_value)) {
      if (takes_value && !joined) ++i;
    } else if (std::find(spec.flags.begin(), spec.flags.end(), arg) != spec.flags.end() &&
               !joined) {
      line->flags.emplace(arg);
    } else if (option >= 0) {
      if (!joined && i + 1 >= args.size()) {
        return Fail(error, std::string(arg) + " mangler " + std::string(ValueName(spec, option)));
      }
      const Text value = joined ? *joined : args[++i];
      if (take && !take(arg, value, error)) return false;
      line->options[std::string(arg)] = value;
    } else if (LooksLikeOption(args[i])) {
      return Fail(error, "ukjent valg: " + Shown(args[i]));
    } else if (!TakePositional(spec, args[i], positionals++, line, error)) {
      return false;
    } else {
      NoteFile(*line, i);
    }
  }
  if (positionals == 0) return Fail(error, "FIL mangler");
  if (spec.takes_output && positionals == 1) return Fail(error, "UT mangler");
  return true;
}

int RunGuarded(std::string_view name, const std::function<int()>& run, std::ostream& err) {
  // What the command held is released by the time the message is written.
  try {
    return run();
  } catch (const std::bad_alloc&) {
    err << "lattisan " << name << ": ikke nok internminne; kommandoen ble avbrutt\n";
  } catch (const std::exception& e) {
    err << "lattisan " << name << ": uventet feil: " << e.what() << "; kommandoen ble avbrutt\n";
  }
  return kExitDamaged;
}

int UsageError(const CommandSpec& spec, std::string_view message, std::ostream& err) {
  err << "lattisan " << spec.name << ": " << message << "\nBruk: " << spec.usage << "\n";
  return kExitUsage;
}

int HandleCommandLine(const CommandSpec& spec, const std::vector<Text>& args, CommandLine* line,
                      std::ostream& out, std::ostream& err) {
  std::string error;
  if (!ParseCommandLine(spec, args, line, &error)) return UsageError(spec, error, err);
  if (!line->help) return -1;
  out << "Bruk: " << spec.usage << "\n\n" << spec.help;
  return kExitOk;
}

int RefusedOutput(const CommandSpec& spec, const CommandLine& line, DatabaseFile& db,
                  std::ostream& err) {
  if (const std::string_view refused = ProtectedOutput(line.output, db.FileName);
      !refused.empty()) {
    return UsageError(spec, refused, err);
  }
  if (const std::string why = NotReplaceable(line.output); !why.empty()) {
    err << "lattisan " << spec.name << ": kan ikke skrive " << Shown(line.output) << ": " << why
        << "\n";
    return kExitDamaged;
  }
  if (line.flags.count("--force") == 0 && PathTaken(line.output)) {
    return UsageError(spec, "UT finnes fra før (--force erstatter den)", err);
  }
  return -1;
}

bool OpenForReading(DatabaseFile& db, const Text& file, std::ostream& err) {
  Open(db, file, OpenPolicy::kViewOnly);
  if (!db.IsOpen()) {
    ReportCannotOpen(db, err);
    return false;
  }
  ReportTooLarge(db, err);
  return true;
}

void ReportTooLarge(DatabaseFile& db, std::ostream& err) {
  if (db.TooLarge()) err << "lattisan: " << Shown(TooLargeText(db.FileName, db.FileSize())) << "\n";
}

void ReportCannotOpen(const DatabaseFile& db, std::ostream& err) {
  err << Shown(OpenFailureText(db)) << "\n";
}

bool HoldsDatabase(DatabaseFile& db, const CommandSpec& spec, std::ostream& err) {
  const PointerRecord opened = db.Datapointer.Current;
  const bool root = ExamineTarget(db, 0, db.AppendPos()) == Target::kPointerRecord;
  db.Datapointer.Current = opened;
  if (root) return true;
  err << "lattisan " << spec.name
      << ": filen er ingen Lattisan-database: den begynner ikke med en rotpost (se lattisan "
         "check)\n";
  return false;
}

bool LoadPosition(DatabaseFile& db, const CommandSpec& spec, int32_t pos, std::ostream& err) {
  if (ExamineTarget(db, pos, db.AppendPos()) == Target::kPointerRecord) return true;
  err << "lattisan " << spec.name << ": POS " << pos << " er ikke en pekerpost i filen ("
      << db.AppendPos() << " byte)\n";
  return false;
}

}  // namespace lat

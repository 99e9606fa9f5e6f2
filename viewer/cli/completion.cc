#include "viewer/cli/completion.h"

#include <set>
#include <string_view>

#include "viewer/cli/commands.h"

namespace lat {
namespace {

// The runtime environment's switches that every command passes over: those that take a value,
// then the others.
constexpr std::string_view kSwitchesWithValue = "-ip --user";
constexpr std::string_view kSwitches = "--debug -install";

constexpr std::string_view kHead =
    R"(# bash completion for lattisan (made by make-completion from lattisan's commands): its
# commands, their options, the values these take, databases for FILE and any file for an output.

_lattisan() {
  local cur prev words cword
  _init_completion || return

)";

std::string Joined(const std::set<std::string_view>& words, std::string_view between) {
  std::string out;
  for (std::string_view word : words) {
    if (!out.empty()) out += between;
    out += word;
  }
  return out;
}

std::string Words(std::span<const std::string_view> words) {
  std::string out;
  for (std::string_view word : words) out += (out.empty() ? "" : " ") + std::string(word);
  return out;
}

// The cases of `case $prev`: each option with words or a file, then those of the user's own.
std::string ValueCases() {
  std::set<std::string_view> seen;
  std::set<std::string_view> own = {"-ip", "--user"};
  std::string out;
  for (const Subcommand& command : Subcommands()) {
    if (command.built && !*command.built) continue;
    const CommandSpec& spec = *command.spec;
    for (size_t i = 0; i < spec.options.size(); ++i) {
      const std::string_view option = spec.options[i];
      if (!seen.insert(option).second) continue;
      const OptionValues values = i < spec.values.size() ? spec.values[i] : OptionValues{};
      if (values.words.empty() && !values.file) {
        own.insert(option);
        continue;
      }
      out += "    " + std::string(option) + ")\n";
      out += values.file
                 ? "      _filedir\n"
                 : "      COMPREPLY=($(compgen -W \"" + Words(values.words) + "\" -- \"$cur\"))\n";
      out += "      return\n      ;;\n";
    }
  }
  return out + "    " + Joined(own, " | ") +
         ")\n      return  # a value of the user's own\n      ;;\n";
}

}  // namespace

std::string BashCompletion() {
  std::string names, options, with_value, outputs;
  std::set<std::string_view> value_options = {"-ip", "--user"};
  for (const Subcommand& command : Subcommands()) {
    if (command.built && !*command.built) continue;  // not in this build, nor in its help
    const CommandSpec& spec = *command.spec;
    names += (names.empty() ? "" : " ") + std::string(spec.name);
    std::string own = Words(spec.options);
    if (!spec.flags.empty()) own += (own.empty() ? "" : " ") + Words(spec.flags);
    options += "    " + std::string(spec.name) + ") options=\"" + own + "\" ;;\n";
    for (std::string_view option : spec.options) value_options.insert(option);
    if (spec.takes_output) outputs += std::string(spec.name) + " ";
  }
  std::string out(kHead);
  out += "  local commands=\"" + names + "\"\n";
  out += R"(  if ((cword == 1)); then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi

  case $prev in
)";
  out += ValueCases();
  out +=
      "  esac\n\n  local options\n  case ${words[1]} in\n" + options + "    *) return ;;\n  esac\n";
  out += "  if [[ $cur == -* ]]; then\n    COMPREPLY=($(compgen -W \"$options --help " +
         std::string(kSwitches) + " " + std::string(kSwitchesWithValue) + "\" -- \"$cur\"))\n";
  out += R"(    return
  fi

  # The first argument after the command is the database; the next one is a position, or for a
  # command that writes a file, that file.
  local i arguments=0
  for ((i = 2; i < cword; i++)); do
    case ${words[i]} in
)";
  out += "      " + Joined(value_options, " | ") + ") ((i++)) ;;\n";
  out += R"(      -*) ;;
      *) ((arguments++)) ;;
    esac
  done
  if ((arguments == 0)); then
    _filedir pdb
)";
  out += "  elif ((arguments == 1)) && [[ \" " + outputs + "\" == *\" ${words[1]} \"* ]]; then\n";
  out += R"(    _filedir
  fi
}
complete -F _lattisan lattisan
)";
  return out;
}

}  // namespace lat

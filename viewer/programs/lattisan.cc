// lattisan: the viewer's companion on the command line, one subcommand per task.
#include <algorithm>
#include <iostream>
#include <string_view>
#include <vector>

#include "common/terminal.h"
#include "common/text.h"
#include "common/version.h"
#include "ls_reg/environment.h"
#include "ls_reg/platform.h"
#include "viewer/cli/check.h"
#include "viewer/cli/command_line.h"
#include "viewer/cli/convert.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/export.h"
#include "viewer/cli/info.h"
#include "viewer/cli/progress.h"
#include "viewer/cli/show.h"
#include "viewer/cli/tree.h"

namespace {

using Run = int (*)(const std::vector<lat::Text>& args, std::ostream& out, std::ostream& err);

struct Command {
  std::string_view name;
  Run run;
  bool own_help = false;  // answers --help itself; for the others its part of kHelp is shown
};

// Each subcommand takes its place here and in the help.
constexpr Command kCommands[] = {
    {"show", &lat::ShowCommand},           {"tree", &lat::TreeCommand, true},
    {"export", &lat::ExportCommand, true}, {"check", &lat::CheckCommand, true},
    {"info", &lat::InfoCommand, true},     {"convert", &lat::ConvertCommand, true},
};

constexpr std::string_view kHelp = R"(Bruk: lattisan KOMMANDO [ARGUMENTER]

Kommandoer:
  show FIL [POS] [--click X,Y]... [--key NAVN]... [--passwords]
      Skriver ut listen som holder posten, tegnet slik visningsprogrammet tegner den:
      linje 0 er overskriften med feltnavnene, deretter en linje per post.
      Margen viser < (foreldreliste), > (underliste), @ (lenke til en annen database)
      og * (valgt rad).
      POS      byteposisjonen til posten som vises først; uten POS vises "Data"-listen.
      --click  et museklikk i kolonne X, linje Y; klikkene utføres i rekkefølge, og
               utskriften viser tilstanden etter det siste.
      --key    en tast som i visningsprogrammet: Up, Down, PageUp, PageDown, Home, End,
               Right og Enter (inn i underlisten eller gjennom lenken), Left og Backspace
               (til foreldrelisten); taster og klikk utføres i den rekkefølgen de står.
      --passwords
               passordene i brukertabellen slik de er lagret (ellers maskert, som i
               visningsprogrammet); tree, export og convert tar det samme valget.
  tree FIL [POS] [--depth N] [--passwords]
      Skriver posttreet under roten eller under posten, én linje per post.
  export FIL [POS] [--format csv|json] [--output FIL] [--passwords]
      Skriver listen som holder posten som en tabell i CSV eller JSON.
  check FIL
      Leser hele filen og melder hvert problem; avslutningskode 1 når noe er galt.
  info FIL
      Skriver versjonslinjene, størrelsen og antall poster, lister og definisjoner.
  convert FIL UT [--force] [--passwords]
      Skriver hele databasen til SQLite-filen UT: postene, én tabell per definisjon,
      feltene, lenkene og problemene check melder.

Skriv lattisan KOMMANDO --help for mer om en kommando, lattisan --version for versjonen.

Databasen åpnes bare for lesing og blir aldri endret. Bryterne --debug, -install,
-ip ADRESSE og --user NAVN virker som i de andre programmene; loggen er lattisan.log.

Avslutningskode: 0 vellykket, 1 databasen kan ikke åpnes eller ikke leses hel (for
check: filen har problemer) eller kommandoen ble avbrutt (ikke nok internminne), 2 feil
bruk.
)";

// The lines of a command in kHelp: from its usage line to the next command or blank line.
std::string_view HelpOf(std::string_view name) {
  const std::string_view marker = "\n  ";
  size_t begin = kHelp.find(std::string(marker) + std::string(name) + " ");
  if (begin == std::string_view::npos) return {};
  begin += marker.size();
  size_t end = begin;
  do {
    end = kHelp.find('\n', end + 1);
  } while (end != std::string_view::npos && kHelp.substr(end, 5) == "\n    ");
  return kHelp.substr(begin, end == std::string_view::npos ? end : end + 1 - begin);
}

const Command* FindCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

int UsageError(std::string_view message) {
  std::cerr << "lattisan: " << message << "\nSe lattisan --help.\n";
  return lat::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  lat::ProgramArguments arguments(argc, argv);
  argc = arguments.count();
  argv = arguments.values();
  lat::PrepareStandardStreams();
  lat::GuardTerminalOutput();
  if (argc < 2) return UsageError("kommando mangler");
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    std::cout << kHelp;
    return lat::kExitOk;
  }
  if (first == "--version") {
    std::cout << "lattisan " << lat::kVersion << "\n";
    return lat::kExitOk;
  }
  const Command* command = FindCommand(first);
  if (command == nullptr)
    return UsageError("ukjent kommando: " + lat::Shown(lat::FromPlatform(first)));
  std::vector<lat::Text> args;
  for (int i = 2; i < argc; ++i) args.push_back(lat::FromPlatform(argv[i]));
  if (!command->own_help && std::find(args.begin(), args.end(), "--help") != args.end()) {
    std::cout << "Bruk: lattisan " << HelpOf(first);
    return lat::kExitOk;
  }
  lat::UseTerminalForProgress();
  lat::SetWritesNothing(true);
  lat::EnvironmentStart(argc, argv);
  const int status = lat::RunGuarded(
      first, [&] { return command->run(args, std::cout, std::cerr); }, std::cerr);
  lat::EnvironmentStop();
  return status;
}

// lattisan: the viewer's companion on the command line, one subcommand per task.
#include <iostream>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "ls_reg/environment.h"
#include "viewer/show.h"

namespace {

using Run = int (*)(const std::vector<lat::Text>& args, std::ostream& out, std::ostream& err);

struct Command {
  std::string_view name;
  Run run;
};

// New subcommands (tree, export, check, info) take their place here and in the help.
constexpr Command kCommands[] = {
    {"show", &lat::ShowCommand},
};

constexpr std::string_view kHelp = R"(Bruk: lattisan KOMMANDO [ARGUMENTER]

Kommandoer:
  show FIL [POS] [--click X,Y]... [--key NAVN]...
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

Databasen åpnes bare for lesing og blir aldri endret. Bryterne --debug, -install,
-ip ADRESSE og --user NAVN virker som i de andre programmene; loggen er lattisan.log.

Avslutningskode: 0 vellykket, 1 databasen kan ikke åpnes, 2 feil bruk.
)";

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
  if (argc < 2) return UsageError("kommando mangler");
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    std::cout << kHelp;
    return lat::kExitOk;
  }
  const Command* command = FindCommand(first);
  if (command == nullptr) return UsageError("ukjent kommando: " + std::string(first));
  const std::vector<lat::Text> args(argv + 2, argv + argc);
  lat::EnvironmentStart(argc, argv);
  const int status = command->run(args, std::cout, std::cerr);
  lat::EnvironmentStop();
  return status;
}

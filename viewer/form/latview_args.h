// The command line of latview, the same for every shell: its usage and help texts and the
// snapshot switches, taken out before the rest of the start sees the arguments.
#ifndef LAT_VIEWER_FORM_LATVIEW_ARGS_H_
#define LAT_VIEWER_FORM_LATVIEW_ARGS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lat {

inline constexpr std::string_view kLatviewUsage =
    "Bruk: latview [FIL] [--debug] [-install] [-ip ADRESSE] [--user NAVN]\n"
    "      latview FIL --snapshot PNG [--click X,Y]...\n";

inline constexpr std::string_view kLatviewHelp = R"(
Viser en Lattisan-database i et vindu. FIL er databasen (uten FIL: lattisan.pdb i
arbeidsmappen når den fins, ellers et tomt vindu med de siste filene); et navn uten
punktum får endelsen .PDB. FIL må stå først.

  --snapshot PNG  tegner vinduet uten å vise det og skriver bildet til PNG; avslutningskode 1
                  når databasen ikke kan åpnes eller bildet ikke kan skrives.
  --click X,Y     et museklikk i tegneflaten før bildet tas, i rekkefølge.
  --help          viser denne teksten.
  --version       viser versjonen.
Bryterne --debug, -install, -ip ADRESSE og --user NAVN virker som i de andre programmene;
loggen er latview.log.
)";

// A mouse-down in the paint box, in its pixels.
struct PaintBoxClick {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PaintBoxClick&) const = default;
};

struct SnapshotRequest {
  bool wanted = false;
  std::string png;
  std::vector<PaintBoxClick> clicks;  // in order
  std::string error;                  // a misused switch; nothing is to be run then
};

// True when argv (the program name first) holds `option` after the name.
bool LatviewAsked(int argc, char** argv, const char* option);

// Takes "--snapshot PNG" and every "--click X,Y" out of args (argv: the program name first),
// so that the rest of the run sees the arguments of a normal start.
SnapshotRequest TakeSnapshotRequest(std::vector<char*>& args);

}  // namespace lat

#endif  // LAT_VIEWER_FORM_LATVIEW_ARGS_H_

#include "viewer/cli/commands.h"

#include "viewer/cli/browse.h"
#include "viewer/cli/check.h"
#include "viewer/cli/convert.h"
#include "viewer/cli/export.h"
#include "viewer/cli/info.h"
#include "viewer/cli/recover.h"
#include "viewer/cli/show.h"
#include "viewer/cli/tree.h"
#include "viewer/keys.h"

namespace lat {
namespace {

constexpr std::string_view kMainHead = R"(Bruk: lattisan KOMMANDO [ARGUMENTER]

Kommandoer:
)";

constexpr std::string_view kMainTail = R"(
Skriv lattisan KOMMANDO --help (eller lattisan help KOMMANDO) for mer om en kommando,
lattisan --version for versjonen. check, info og tree tar flere filer: hver får en
overskrift ==> FIL <==, og den verste avslutningskoden gjelder. -- avslutter valgene, og
--valg=verdi er det samme som --valg verdi.

Databasen åpnes bare for lesing og blir aldri endret. Bryterne --debug, -install,
-ip ADRESSE og --user NAVN virker som i de andre programmene, hvor som helst på
kommandolinjen; loggen er lattisan.log.

Avslutningskode: 0 vellykket, 1 databasen kan ikke åpnes eller ikke leses hel (for
check: filen har problemer) eller kommandoen ble avbrutt (ikke nok internminne), 2 feil
bruk.
)";

// lattisan show
constexpr std::string_view kShowOptions[] = {"--click", "--key"};
constexpr std::string_view kShowValueNames[] = {"X,Y", "NAVN"};
constexpr std::string_view kPasswordsFlag[] = {"--passwords"};
constexpr OptionValues kShowValues[] = {{}, {.words = kViewKeyNames}};
constexpr std::string_view kShowSummary =
    R"(Skriver ut listen som holder posten, tegnet slik visningsprogrammet tegner den:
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
)";

// lattisan tree
constexpr std::string_view kTreeOptions[] = {"--depth"};
constexpr std::string_view kTreeSummary =
    R"(Skriver posttreet under roten eller under posten, én linje per post.
)";
constexpr std::string_view kTreeHelp =
    R"(Skriver posttreet under roten (eller under posten på POS) i den rekkefølgen
et navnesøk går gjennom det: en post, hele underlisten dens, så posten under.
Én linje per post, rykket inn to blanke per nivå: posisjon, innholdstype og
teksten visningsprogrammet viser (feltene for en post med definisjon). Dypere
enn 32 nivåer står nivået i klammer først på linjen, og innrykket er 64 tegn.

  POS         byteposisjonen til en post; treet er da underlisten til posten.
  --depth N   høyst N nivåer med underlister under den første listen (0: bare den).
  --passwords passordene i brukertabellen slik de er lagret (ellers maskert).

Avslutningskode: 0 vellykket, 1 databasen kan ikke åpnes eller lenker kunne ikke
følges (se lattisan check), 2 feil bruk.
)";

// lattisan export
constexpr std::string_view kExportOptions[] = {"--format", "--output", "--delimiter", "--columns"};
constexpr std::string_view kExportValueNames[] = {"FORMAT", "FIL", "TEGN", "NAVN,NAVN"};
constexpr std::string_view kExportFormats[] = {"csv", "json", "jsonl", "xlsx"};
constexpr OptionValues kExportValues[] = {{.words = kExportFormats}, {.file = true}, {}, {}};
constexpr std::string_view kExportFlags[] = {"--shown", "--no-header", "--bom", "--passwords"};
constexpr std::string_view kExportSummary =
    R"(Skriver listen som holder posten som en tabell i CSV, JSON, JSON Lines eller xlsx.
)";
constexpr std::string_view kExportHelp =
    R"(Skriver listen som holder posten på POS som en tabell: én rad per post og én
kolonne per felt som vises i definisjonen, med feltnavnene som overskrift. Verdiene
står slik de er lagret, hele: heltall med alle bytene sine, desimaltall med alle
sifrene (den korteste teksten som leses tilbake til samme tall), true/false for
Ja/Nei, datoer som ÅÅÅÅ-MM-DD og tidspunkter som ÅÅÅÅ-MM-DDTtt:mm:ss (med
tusendeler der de er lagret), tekster i UTF-8. Et pakket årstall 00-49 leses som
2000-2049, 50-99 som 1950-1999. En post uten definisjon får teksten sin i
kolonnen "caption".

  POS                byteposisjonen til en post i listen; uten POS: "Data"-listen.
  --format csv       CSV etter RFC 4180, UTF-8 (standard): først kolonnen "pos"
                     (postens posisjon), så "definition" (definisjonens navn) når
                     listen har poster av flere definisjoner; tall med punktum.
  --format json      en JSON-tabell av objekter med typede verdier; "pos" er
                     postens posisjon.
  --format jsonl     de samme objektene, ett per linje (JSON Lines).
  --format xlsx      en arbeidsbok med ett ark: fet, fast overskriftsrad, tall som
                     tall, datoer som datoer, true/false som sannhetsverdier;
                     krever --output FIL.
  --output FIL       skriver til FIL i stedet for standard ut (- er standard ut).
                     Tabellen skrives til en ny fil ved siden av og får navnet først
                     når den er hel: en eksport som mislykkes eller avbrytes, lar den
                     tidligere filen stå.
  --shown            tekstene slik visningsprogrammet viser dem, i stedet for
                     verdiene slik de er lagret.
  --columns A,B,...  bare disse kolonnene, i denne rekkefølgen, med navnene
                     overskriften gir dem.
  --delimiter TEGN   skilletegnet i CSV (standard komma); \t for tabulator.
  --no-header        CSV uten overskriftslinjen.
  --bom              CSV med UTF-8-merket (BOM) først, for regneark.
  --passwords        passordene i brukertabellen slik de er lagret.

Passord forblir maskert i alle formater uten --passwords.

Avslutningskode: 0 vellykket, 1 databasen kan ikke åpnes, utfilen kan ikke skrives
eller listen kunne ikke leses hel, 2 feil bruk.
)";

// lattisan check
constexpr std::string_view kCheckSummary =
    R"(Leser hele filen og melder hvert problem; avslutningskode 1 når noe er galt.
)";
constexpr std::string_view kCheckHelp =
    R"(Leser hele filen slik formatet tillater og melder hvert problem på en linje,
med posisjonen til posten det gjelder: lenker som peker utenfor filen eller ikke
på en pekerpost, lenker der motsatt lenke ikke peker tilbake, løkker, hodeposter
med feil lengde, datablokker som er for korte eller går forbi slutten av filen,
poster med verdier forbi slutten av datablokken (de vises tomme), DefinitionLink
til en definisjon som ikke finnes, og definisjoner der tallene ikke går opp. Til
slutt en linje med antall poster og problemer.

Avslutningskode: 0 filen er hel, 1 fant problemer (eller databasen kan ikke
åpnes), 2 feil bruk.
)";

// lattisan info
constexpr std::string_view kInfoSummary =
    R"(Skriver versjonslinjene, størrelsen og antall poster, lister og definisjoner.
)";
constexpr std::string_view kInfoHelp =
    R"(Skriver linjene i "Version"-listen (hvilket program og hvilken versjon som laget
filen, av hvem og når), filens størrelse, antall pekerposter som nås fra roten
(roten medregnet), antall lister og antall definisjoner med navnene deres.

Avslutningskode: 0 vellykket, 1 databasen kan ikke åpnes eller lenker kunne ikke
følges (se lattisan check), 2 feil bruk.
)";

// lattisan convert
constexpr std::string_view kConvertFlags[] = {"--force", "--passwords"};
constexpr std::string_view kConvertSummary =
    R"(Skriver hele databasen til SQLite-filen UT: postene, én tabell per definisjon,
feltene, lenkene og problemene check melder.
)";
constexpr std::string_view kConvertHelp =
    R"help(Skriver hele databasen til én SQLite-fil UT, som kan spørres med sqlite3 og
andre verktøy for SQL. Tabellene:

  records      én rad per post som nås fra roten (i samme rekkefølge som tree),
               med indeks på parent:
               pos, parent (posten som har underlisten den står i; NULL øverst),
               ord (plassen i listen, fra 1), kind og kind_name (innholdstypen),
               name (navnet), definition (posisjonen DefinitionLink peker på),
               caption (teksten visningsprogrammet viser, for poster uten rad i en
               definisjonstabell), created og modified (ÅÅÅÅ-MM-DDTtt:mm:ss).
  én tabell per definisjon med poster, med definisjonens navn: pos og én
               kolonne per felt som vises, navngitt som i export. Heltall INTEGER,
               desimaltall REAL (og verdien som tekst i kolonnen "NAVN (tekst)"
               der en REAL ikke kan holde den), Ja/Nei 1/0, datoer ÅÅÅÅ-MM-DD
               og tidspunkter ÅÅÅÅ-MM-DDTtt:mm:ss, tekster i UTF-8: verdiene
               slik de er lagret, som i export. Passord forblir maskert uten
               --passwords.
  definitions  pos, name, table_name, loaded, own_fields, inherited_fields,
               records.
  fields       feltene i hver definisjon: definition, ord, name, type, type_name,
               width, storage, decimals, display_width, hidden, inherited,
               column og text_column.
  links        lenker til andre databaser: pos, file, mode, target, search,
               automatic.
  meta         key og value: program, source, size, converted, version (én rad
               per linje i "Version"), records, problems og problem (én rad per
               problem lattisan check melder).

Filen skrives først under et midlertidig navn ved siden av UT og får navnet UT
først når den er ferdig. UT som finnes fra før, skrives ikke over uten --force;
databasen selv, innstillingsfilen, loggen og det som ikke er en vanlig fil (en
mappe, en FIFO, en enhet) skrives aldri over.

  --force       erstatter UT om den finnes, med de tillatelsene den hadde.
  --passwords   passordene i brukertabellen slik de er lagret.

Avslutningskode: 0 vellykket, 1 databasen kan ikke åpnes, er ingen database
(da skrives ingenting), har problemer (det som kunne leses er skrevet, og
problemene står i meta) eller UT kan ikke skrives, 2 feil bruk.
)help";

// lattisan recover
constexpr std::string_view kRecoverFlags[] = {"--force", "--passwords"};
constexpr std::string_view kRecoverSummary =
    R"(Finner hver post som er i behold i en skadet fil, også de ingen lenke når lenger,
og skriver dem til UT: en SQLite-fil som convert skriver den (UT.sqlite) eller en
ny, hel database (UT.pdb).
)";
constexpr std::string_view kRecoverHelp =
    R"help(Leser hele filen én gang og finner hver pekerpost som står der, med Length 256,
kjennetegnet på plass og Pos lik sin egen posisjon, også de ingen lenke når fra
roten lenger. Hodeposter og datablokker tas med der postene peker på dem og de
består kontrollene til check. Postene settes sammen igjen:

  - en post som nås gjennom lenkene fra roten, står der den står;
  - en liste er en kjede av poster der Up og Down peker på hverandre; den henger
    under posten som har Right til den første posten, eller som den første
    postens Left peker på;
  - to biter av én liste som en tapt post har delt, settes sammen der den ene
    biten peker med Down på den samme tapte posisjonen som den andre med Up;
  - en bit uten kjent plass står under "Gjenfunnet" (i .pdb) eller med parent
    NULL (i SQLite), i rekkefølgen den står i filen.

UT som ender på .sqlite får de samme tabellene og kolonnene som convert skriver
(se lattisan convert --help), og records har i tillegg kolonnen found: 'link' for
en post som nås fra roten slik convert når den, 'scan' for en post bare letingen
fant. ord nummererer postene i hver liste, også på tvers av sammensatte biter.
meta har i tillegg found_link, found_scan, unplaced (antall biter uten kjent
plass) og unplaced_piece (én rad per bit).

UT som ender på .pdb blir en ny database, skrevet slik programmet skriver en
database, som visningsprogrammet og alle kommandoene leser uten problemer.

FIL leses bare. Filen skrives først under et midlertidig navn ved siden av UT og
får navnet UT først når den er ferdig. UT som finnes fra før, skrives ikke over
uten --force; databasen selv, innstillingsfilen, loggen og det som ikke er en
vanlig fil, skrives aldri over.

  --force      erstatter UT om den finnes, med de tillatelsene den hadde.
  --passwords  passordene i brukertabellen slik de er lagret i SQLite-filen (ellers
               maskert, som i convert); en ny .pdb får alltid postenes bytes som de er.

Avslutningskode: 0 vellykket, 1 databasen kan ikke åpnes eller UT kan ikke
skrives, 2 feil bruk.
)help";

// lattisan browse
constexpr std::string_view kBrowseSummary =
    R"(Viser listen i hele terminalen med visningsprogrammets taster: piltastene, Page Up
og Page Down, Home og End, Enter inn og Backspace ut, Alt+Venstre tilbake etter en
lenke, / finn, n og N neste og forrige, d detaljer, m meny (eksport og sjekk), ?
tastene, q avslutter. Musen velger og ruller der terminalen melder den.
POS      byteposisjonen til posten som vises først; uten POS vises "Data"-listen.
Ikke med i Windows-utgaven.
)";

// Each line of text with `indent` before it.
void AppendIndented(std::string_view text, std::string_view indent, std::string* out) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    out->append(indent).append(text.substr(0, end)).push_back('\n');
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

}  // namespace

const CommandSpec kShowCommand{
    .name = "show",
    .usage = "lattisan show FIL [POS] [--click X,Y]... [--key NAVN]... [--passwords]",
    .summary = kShowSummary,
    .takes_position = true,
    .options = kShowOptions,
    .value_names = kShowValueNames,
    .values = kShowValues,
    .flags = kPasswordsFlag};
const CommandSpec kTreeCommand{.name = "tree",
                               .usage = "lattisan tree FIL... [POS] [--depth N] [--passwords]",
                               .summary = kTreeSummary,
                               .help = kTreeHelp,
                               .takes_position = true,
                               .options = kTreeOptions,
                               .flags = kPasswordsFlag,
                               .several_files = true};
const CommandSpec kExportCommand{
    .name = "export",
    .usage =
        "lattisan export FIL [POS] [--format csv|json|jsonl|xlsx] [--output FIL] [--shown] "
        "[--columns A,B,...] [--delimiter TEGN] [--no-header] [--bom] [--passwords]",
    .summary = kExportSummary,
    .help = kExportHelp,
    .takes_position = true,
    .options = kExportOptions,
    .value_names = kExportValueNames,
    .values = kExportValues,
    .flags = kExportFlags};
const CommandSpec kCheckCommand{.name = "check",
                                .usage = "lattisan check FIL...",
                                .summary = kCheckSummary,
                                .help = kCheckHelp,
                                .several_files = true};
const CommandSpec kInfoCommand{.name = "info",
                               .usage = "lattisan info FIL...",
                               .summary = kInfoSummary,
                               .help = kInfoHelp,
                               .several_files = true};
const CommandSpec kConvertCommand{.name = "convert",
                                  .usage = "lattisan convert FIL UT [--force] [--passwords]",
                                  .summary = kConvertSummary,
                                  .help = kConvertHelp,
                                  .flags = kConvertFlags,
                                  .takes_output = true};
const CommandSpec kRecoverCommand{.name = "recover",
                                  .usage = "lattisan recover FIL UT [--force] [--passwords]",
                                  .summary = kRecoverSummary,
                                  .help = kRecoverHelp,
                                  .flags = kRecoverFlags,
                                  .takes_output = true};

const CommandSpec kBrowseCommand{.name = "browse",
                                 .usage = "lattisan browse FIL [POS]",
                                 .summary = kBrowseSummary,
                                 .takes_position = true};

constexpr Subcommand kSubcommands[] = {
    {&kShowCommand, &ShowCommand},       {&kTreeCommand, &TreeCommand},
    {&kExportCommand, &ExportCommand},   {&kCheckCommand, &CheckCommand},
    {&kInfoCommand, &InfoCommand},       {&kConvertCommand, &ConvertCommand, &kConvertBuilt},
    {&kBrowseCommand, &BrowseCommand},  // in every help, which says where it is built
    {&kRecoverCommand, &RecoverCommand},
};

std::span<const Subcommand> Subcommands() {
  return kSubcommands;
}

const Subcommand* FindSubcommand(std::string_view name) {
  for (const Subcommand& command : kSubcommands) {
    if (command.spec->name == name) return &command;
  }
  return nullptr;
}

std::string MainHelp() {
  std::string help(kMainHead);
  for (const Subcommand& command : kSubcommands) {
    if (command.built && !*command.built) continue;
    AppendIndented(command.spec->usage.substr(kProgramPrefix.size()), "  ", &help);
    AppendIndented(command.spec->summary, "      ", &help);
  }
  return help.append(kMainTail);
}

std::string SummaryHelp(const CommandSpec& spec) {
  std::string help = "Bruk: " + std::string(spec.usage) + "\n";
  AppendIndented(spec.summary, "      ", &help);
  return help;
}

}  // namespace lat

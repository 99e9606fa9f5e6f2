// make-demo: writes demo.pdb and lenke.pdb into the working directory, through the engine.
// demo.pdb holds customers, goods in nested lists and a link into lenke.pdb; lenke.pdb holds
// suppliers and a link back. Existing files are never overwritten.
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include "common/felles.h"
#include "common/text.h"
#include "latapi/database_file.h"
#include "latapi/file_system.h"
#include "latapi/open.h"
#include "latapi/record_builder.h"
#include "latapi/scan.h"
#include "ls_reg/settings.h"

namespace lat {
namespace {

constexpr std::string_view kMainFile = "demo.pdb";
constexpr std::string_view kLinkedFile = "lenke.pdb";

// A new record in that direction from the cursor's; the cursor ends on it.
int32_t AddNamed(DatabaseFile& db, Direction direction, std::string_view utf8) {
  db.Datapointer.NewWithHeader(direction, W(utf8));
  return db.Datapointer.Current.Pos();
}

// A link record below the cursor's (mode 0: to a position; 1: search a name).
void AddLink(DatabaseFile& db, std::string_view file, int32_t target, std::string_view search) {
  db.Datapointer.NewDown();
  StoreLink(db, file, target, search);
}

// Opens a new database with its skeleton, the cursor on the first record of "Data".
bool Create(DatabaseFile& db, std::string_view name) {
  Open(db, name);
  if (db.IsOpen()) return true;
  std::cerr << "make-demo: kan ikke lage " << name << "\n";
  return false;
}

// Suppliers; the position of the first one, the target of the link from demo.pdb.
int32_t WriteLinkedDatabase(DatabaseFile& db) {
  const int32_t supplier =
      AddDefinition(db, W("Leverandør"),
                    {Field("Navn", kStringType, 31, 22), Field("Land", kStringType, 21, 10),
                     Field("Kunde siden", kDateTimeType, 8, 11)});
  ScanForString(db, "Data");
  db.Datapointer.MoveRight();
  const int32_t suppliers = AddNamed(db, kDown, "Leverandører");
  const int32_t first =
      AddDataRecord(db, kRight, supplier,
                    Values().String(W("Fjordstål AS"), 31).String("Norge", 21).Date(2004, 5, 17));
  AddDataRecord(db, kDown, supplier,
                Values().String(W("Göta Verktyg AB"), 31).String("Sverige", 21).Date(2011, 9, 1));
  AddDataRecord(db, kDown, supplier,
                Values().String(W("Ærø Have ApS"), 31).String("Danmark", 21).Date(2018, 2, 28));
  db.Datapointer.Load(suppliers);
  AddLink(db, kMainFile, 0, "Kunder");
  return first;
}

void WriteMainDatabase(DatabaseFile& db, int32_t link_target) {
  const int32_t customer =
      AddDefinition(db, "Kunde",
                    {Field("Nummer", kIntegerType, 4, 7), Field("Navn", kStringType, 31, 20),
                     Field("Saldo", kRealType, 8, 11, 2), Field("Aktiv", kYesNoType, 1, 6),
                     Field("Registrert", kDateTimeType, 8, 11)});
  const int32_t goods =
      AddDefinition(db, "Vare",
                    {Field("Varenr", kIntegerType, 4, 8), Field("Betegnelse", kStringType, 41, 24),
                     Field("Pris", kRealType, 8, 10, 2), Field(W("På lager"), kIntegerType, 4, 9)});
  ScanForString(db, "Data");
  db.Datapointer.MoveRight();
  const int32_t customers = AddNamed(db, kDown, "Kunder");
  AddDataRecord(
      db, kRight, customer,
      Values().Integer(1001).String("Ola Nordmann", 31).Real(1250.5).YesNo(true).Date(2019, 3, 14));
  AddDataRecord(
      db, kDown, customer,
      Values().Integer(1002).String(W("Kari Ås"), 31).Real(-310.25).YesNo(true).Date(2020, 11, 2));
  AddDataRecord(
      db, kDown, customer,
      Values().Integer(1003).String(W("Bjørn Ødegård"), 31).Real(0).YesNo(false).Date(2015, 6, 30));
  db.Datapointer.Load(customers);
  const int32_t all_goods = AddNamed(db, kDown, "Varer");
  const int32_t tools = AddNamed(db, kRight, "Verktøy");
  AddDataRecord(db, kRight, goods,
                Values().Integer(501).String("Hammer, 600 g", 41).Real(189).Integer(42));
  AddDataRecord(
      db, kDown, goods,
      Values().Integer(502).String("Skrutrekkersett, 12 deler", 41).Real(349.9).Integer(7));
  db.Datapointer.Load(tools);
  AddNamed(db, kDown, "Hageutstyr");
  AddDataRecord(db, kRight, goods, Values().Integer(801).String("Spade", 41).Real(299).Integer(12));
  AddDataRecord(db, kDown, goods,
                Values().Integer(802).String("Vannkanne, 10 l", 41).Real(129.5).Integer(0));
  db.Datapointer.Load(all_goods);
  AddLink(db, kLinkedFile, link_target, "");
}

int Run() {
  for (std::string_view name : {kMainFile, kLinkedFile}) {
    if (Files().FileExists(Text(name))) {
      std::cerr << "make-demo: " << name << " fins allerede; flytt eller slett den først\n";
      return 1;
    }
  }
  // The engine creates a missing database only when the settings allow it.
  SelectSection("LATTISAN-SERVER");
  IniWriteString("AutoCreateDatabase", "1");
  ResetSection();
  DatabaseFile linked;
  if (!Create(linked, kLinkedFile)) return 1;
  const int32_t target = WriteLinkedDatabase(linked);
  Close(linked);
  DatabaseFile main_db;
  if (!Create(main_db, kMainFile)) return 1;
  WriteMainDatabase(main_db, target);
  Close(main_db);
  std::cout << "make-demo: skrev " << kMainFile << " og " << kLinkedFile << "\n";
  return 0;
}

}  // namespace
}  // namespace lat

int main(int argc, char** argv) {
  if (argc > 1) {
    const bool help = std::string_view(argv[1]) == "--help";
    (help ? std::cout : std::cerr)
        << "Bruk: make-demo\nSkriver demo.pdb og lenke.pdb i arbeidsmappen.\n";
    return help ? 0 : 2;
  }
  return lat::Run();
}

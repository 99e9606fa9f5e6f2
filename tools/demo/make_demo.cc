// make-demo: writes demo.pdb and lenke.pdb into the working directory, through the engine.
// demo.pdb holds customers, goods in nested lists and a link into lenke.pdb; lenke.pdb holds
// suppliers and a link back. Existing files are never overwritten.
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/felles.h"
#include "common/text.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/file_system.h"
#include "latapi/open.h"
#include "latapi/records.h"
#include "latapi/scan.h"
#include "ls_reg/settings.h"

namespace lat {
namespace {

constexpr std::string_view kMainFile = "demo.pdb";
constexpr std::string_view kLinkedFile = "lenke.pdb";
constexpr int32_t kLinkKind = 640;

enum Type : uint16_t { kInteger = 4, kReal = 8, kString = 16, kYesNo = 32, kDate = 43 };

FieldDefinition Field(std::string_view name, Type type, uint16_t storage, uint16_t display,
                      uint16_t decimals = 0) {
  FieldDefinition entry;
  entry.SetFieldName(W(name));
  entry.SetFieldType(type);
  entry.SetStorageLength(storage);
  entry.SetDisplayWidth(display);
  if (type == kReal) entry.SetWidth(display - 1);  // right-aligned, one blank before the next
  entry.SetDecimals(decimals);
  return entry;
}

// The value bytes of a record, in the order of its definition.
class Values {
 public:
  Values& Integer(int32_t v) {
    return Put(4, [&](uint8_t* p) { EncodeFixed32(p, v); });
  }
  Values& Real(double v) {
    return Put(8, [&](uint8_t* p) { EncodeDouble(p, v); });
  }
  Values& YesNo(bool v) {
    return Put(1, [&](uint8_t* p) { *p = v ? 1 : 0; });
  }
  Values& Date(int year, int month, int day) {
    const DateTime date = EncodeDateTime({year, month, day, 0, 0, 0});
    return Put(8, [&](uint8_t* p) { EncodeDouble(p, date); });
  }
  // A string[storage - 1] of UTF-8 source text.
  Values& String(std::string_view utf8, uint16_t storage) {
    const Text text = Cut(W(utf8), storage - 1u);
    return Put(storage, [&](uint8_t* p) {
      p[0] = static_cast<uint8_t>(text.size());
      std::memcpy(p + 1, text.data(), text.size());
    });
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  template <typename Encode>
  Values& Put(size_t n, Encode encode) {
    bytes_.resize(bytes_.size() + n, 0);
    encode(bytes_.data() + bytes_.size() - n);
    return *this;
  }
  std::vector<uint8_t> bytes_;
};

int32_t Here(DatabaseFile& db) {
  return db.Datapointer.Current.Pos();
}

int32_t AddDefinition(DatabaseFile& db, std::string_view name,
                      const std::vector<FieldDefinition>& fields) {
  BeginDefinition(db, W(name));
  for (const FieldDefinition& entry : fields) AddField(db, entry);
  EndDefinition(db);
  return Here(db);
}

// A new record in that direction from the cursor's; the cursor ends on it.
int32_t AddNamed(DatabaseFile& db, Direction direction, std::string_view utf8) {
  db.Datapointer.NewWithHeader(direction, W(utf8));
  return Here(db);
}

int32_t AddData(DatabaseFile& db, Direction direction, int32_t definition, const Values& values) {
  Datapointer& cursor = db.Datapointer;
  cursor.LastDirection = direction;
  cursor.NewInDirection();
  AppendData(db, static_cast<int32_t>(values.bytes().size()), values.bytes().data());
  cursor.Current.SetDefinitionLink(definition);
  cursor.Save();
  return Here(db);
}

// A link record below the cursor's (mode 0: to a position; 1: search a name).
void AddLink(DatabaseFile& db, std::string_view file, int32_t target, std::string_view search) {
  DatabaseLink link;
  link.SetLinkFile(file);
  link.SetTargetPos(target);
  link.SetLinkFlags(search.empty() ? 0 : 1);
  link.SetSearchText(W(search));
  Datapointer& cursor = db.Datapointer;
  cursor.NewDown();
  AppendData(db, kDatabaseLinkSize, link.data());
  cursor.Current.SetContentKind(kLinkKind);
  cursor.Save();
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
      AddDefinition(db, "Leverandør",
                    {Field("Navn", kString, 31, 22), Field("Land", kString, 21, 10),
                     Field("Kunde siden", kDate, 8, 11)});
  ScanForString(db, "Data");
  db.Datapointer.MoveRight();
  const int32_t suppliers = AddNamed(db, kDown, "Leverandører");
  const int32_t first =
      AddData(db, kRight, supplier,
              Values().String("Fjordstål AS", 31).String("Norge", 21).Date(2004, 5, 17));
  AddData(db, kDown, supplier,
          Values().String("Göta Verktyg AB", 31).String("Sverige", 21).Date(2011, 9, 1));
  AddData(db, kDown, supplier,
          Values().String("Ærø Have ApS", 31).String("Danmark", 21).Date(2018, 2, 28));
  db.Datapointer.Load(suppliers);
  AddLink(db, kMainFile, 0, "Kunder");
  return first;
}

void WriteMainDatabase(DatabaseFile& db, int32_t link_target) {
  const int32_t customer =
      AddDefinition(db, "Kunde",
                    {Field("Nummer", kInteger, 4, 7), Field("Navn", kString, 31, 20),
                     Field("Saldo", kReal, 8, 11, 2), Field("Aktiv", kYesNo, 1, 6),
                     Field("Registrert", kDate, 8, 11)});
  const int32_t goods =
      AddDefinition(db, "Vare",
                    {Field("Varenr", kInteger, 4, 8), Field("Betegnelse", kString, 41, 24),
                     Field("Pris", kReal, 8, 10, 2), Field("På lager", kInteger, 4, 9)});
  ScanForString(db, "Data");
  db.Datapointer.MoveRight();
  const int32_t customers = AddNamed(db, kDown, "Kunder");
  AddData(
      db, kRight, customer,
      Values().Integer(1001).String("Ola Nordmann", 31).Real(1250.5).YesNo(true).Date(2019, 3, 14));
  AddData(db, kDown, customer,
          Values().Integer(1002).String("Kari Ås", 31).Real(-310.25).YesNo(true).Date(2020, 11, 2));
  AddData(
      db, kDown, customer,
      Values().Integer(1003).String("Bjørn Ødegård", 31).Real(0).YesNo(false).Date(2015, 6, 30));
  db.Datapointer.Load(customers);
  const int32_t all_goods = AddNamed(db, kDown, "Varer");
  const int32_t tools = AddNamed(db, kRight, "Verktøy");
  AddData(db, kRight, goods,
          Values().Integer(501).String("Hammer, 600 g", 41).Real(189).Integer(42));
  AddData(db, kDown, goods,
          Values().Integer(502).String("Skrutrekkersett, 12 deler", 41).Real(349.9).Integer(7));
  db.Datapointer.Load(tools);
  AddNamed(db, kDown, "Hageutstyr");
  AddData(db, kRight, goods, Values().Integer(801).String("Spade", 41).Real(299).Integer(12));
  AddData(db, kDown, goods,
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

// make-bench-fixtures DIR: writes the databases the benchmarks read, through the engine, into
// DIR once. A file that is there already is kept; each is written under a temporary name and
// renamed when complete, so that an interrupted run never leaves half a fixture behind.
//   list-1m.pdb  the "Data" list: 1,000,000 records of a definition with six typed fields
//   tree-200k.pdb 200,000 named records in nested lists, 8 levels deep, below "Data"
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "common/felles.h"
#include "common/text.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/open.h"
#include "latapi/records.h"
#include "latapi/scan.h"
#include "ls_reg/settings.h"

namespace lat {
namespace {

constexpr int32_t kListRecords = 1000000;
constexpr int32_t kTreeRecords = 200000;
constexpr int32_t kTreeDepth = 8;
// Records per list at each level of the tree: 4 + 16 + 64 + ... passes 200,000 at level 8.
constexpr int32_t kFanout[kTreeDepth] = {4, 4, 4, 5, 5, 5, 5, 4};

enum Type : uint16_t { kInteger = 4, kReal = 8, kString = 16, kYesNo = 32, kDate = 43 };

FieldDefinition Field(std::string_view name, Type type, uint16_t storage, uint16_t display,
                      uint16_t decimals = 0) {
  FieldDefinition entry;
  entry.SetFieldName(W(name));
  entry.SetFieldType(type);
  entry.SetStorageLength(storage);
  entry.SetDisplayWidth(display);
  entry.SetDecimals(decimals);
  return entry;
}

constexpr size_t kValueBytes = 4 + 21 + 8 + 1 + 8 + 4;

// The values of list record i, in the order of the definition below.
void EncodeValues(int32_t i, uint8_t* p) {
  std::memset(p, 0, kValueBytes);
  EncodeFixed32(p, static_cast<uint32_t>(i));
  char name[21];
  const int len = std::snprintf(name, sizeof name, "Stasjon %d", i % 997);
  p[4] = static_cast<uint8_t>(len);
  std::memcpy(p + 5, name, static_cast<size_t>(len));
  EncodeDouble(p + 25, (i % 4000) * 0.25 - 500.0);
  p[33] = i % 3 == 0 ? 1 : 0;
  EncodeDouble(p + 34, EncodeDateTime({2000 + i % 25, 1 + i % 12, 1 + i % 28, 0, 0, 0}));
  EncodeFixed32(p + 42, static_cast<uint32_t>(i * 7 % 100000));
}

int32_t AddDefinition(DatabaseFile& db) {
  BeginDefinition(db, W("Måling"));
  for (const FieldDefinition& entry :
       {Field("Nummer", kInteger, 4, 8), Field("Stasjon", kString, 21, 14),
        Field("Verdi", kReal, 8, 10, 2), Field("Godkjent", kYesNo, 1, 9),
        Field("Dato", kDate, 8, 11), Field("Kode", kInteger, 4, 7)}) {
    AddField(db, entry);
  }
  EndDefinition(db);
  return db.Datapointer.Current.Pos();
}

// Gives the cursor's record the values of list record i.
void StoreValues(DatabaseFile& db, int32_t definition, int32_t i) {
  uint8_t values[kValueBytes];
  EncodeValues(i, values);
  AppendData(db, static_cast<int32_t>(kValueBytes), values);
  db.Datapointer.Current.SetDefinitionLink(definition);
  db.Datapointer.Save();
}

// The placeholder line that starts "Data" becomes the first of the list's records.
void WriteList(DatabaseFile& db) {
  const int32_t definition = AddDefinition(db);
  ScanForString(db, "Data");
  db.Datapointer.MoveRight();
  StoreValues(db, definition, 0);
  for (int32_t i = 1; i < kListRecords; ++i) {
    db.Datapointer.NewDown();
    StoreValues(db, definition, i);
  }
}

// One list of the tree at `level` below the cursor's record (to its right); `left` counts the
// records still to be made.
void WriteSubList(DatabaseFile& db, int32_t level, int32_t* left, int32_t* serial) {
  Datapointer& cursor = db.Datapointer;
  uint8_t direction = kRight;
  for (int32_t k = 0; k < kFanout[level] && *left > 0; ++k) {
    cursor.NewWithHeader(direction, "Post " + Dec(++*serial));
    --*left;
    direction = kDown;
    const int32_t here = cursor.Current.Pos();
    if (level + 1 < kTreeDepth) {
      WriteSubList(db, level + 1, left, serial);
      cursor.Load(here);
    }
  }
}

void WriteTree(DatabaseFile& db) {
  ScanForString(db, "Data");
  db.Datapointer.MoveRight();
  db.Datapointer.NewWithHeader(kDown, W("Tre"));
  int32_t left = kTreeRecords - 1;
  int32_t serial = 0;
  while (left > 0) {
    const int32_t top = db.Datapointer.Current.Pos();
    WriteSubList(db, 0, &left, &serial);
    db.Datapointer.Load(top);
    if (left > 0) db.Datapointer.NewWithHeader(kDown, W("Tre"));
  }
}

bool Write(const std::filesystem::path& path, void (*fill)(DatabaseFile&)) {
  if (std::filesystem::exists(path)) return true;
  const std::filesystem::path partial = path.string() + ".partial";
  std::filesystem::remove(partial);
  DatabaseFile db;
  Open(db, partial.string());
  if (!db.IsOpen()) {
    std::cerr << "make-bench-fixtures: kan ikke lage " << partial << "\n";
    return false;
  }
  fill(db);
  Close(db);
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) std::cerr << "make-bench-fixtures: " << path << ": " << error.message() << "\n";
  return !error;
}

int Run(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // The engine creates a missing database only when the settings allow it.
  SelectSection("LATTISAN-SERVER");
  IniWriteString("AutoCreateDatabase", "1");
  ResetSection();
  const bool ok = Write(dir / "list-1m.pdb", WriteList) && Write(dir / "tree-200k.pdb", WriteTree);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace lat

int main(int argc, char** argv) {
  if (argc != 2 || std::string_view(argv[1]) == "--help") {
    std::cerr << "Bruk: make-bench-fixtures MAPPE\n";
    return argc == 2 ? 0 : 2;
  }
  return lat::Run(argv[1]);
}

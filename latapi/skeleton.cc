#include "latapi/skeleton.h"

#include <vector>

#include "common/felles.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/position_stack.h"
#include "latapi/record_codes.h"
#include "latapi/scan.h"
#include "ls_reg/platform.h"
#include "ls_reg/settings.h"
#include "ls_reg/sysinfo.h"

namespace lat {
namespace {

constexpr size_t kNameCapacity = 255;

// Lines 2 to 10 of the "Version" list.
std::vector<Text> DescriptionLines(const DatabaseFile& db) {
  return {
      Text(kBuildLine),
      "Create Mode: " + Text(kCreateMode),
      "Program file: " + ProgramFilePath(),
      "Username: " + UserName(),
      "Author: " + IniReadString("FulltNavn"),
      "Company: " + IniReadString("Firma_Navn"),
      "Created: " + DateTimeText(Now()),
      "Original File Name: " + db.FileName,
      "OS: " + OsVersionText(),
  };
}

FieldDefinition Field(std::string_view name, uint16_t storage, uint16_t type, uint16_t width,
                      uint16_t display, uint8_t extra = 0) {
  FieldDefinition entry;
  entry.SetStorageLength(storage);
  entry.SetFieldType(type);
  entry.SetWidth(width);
  entry.SetDisplayWidth(display);
  entry.SetExtraFlag(extra);
  entry.SetFieldName(name);
  return entry;
}

void AddCategory(DatabaseFile& db, std::string_view name) {
  db.Datapointer.NewWithHeader(kDown, name);
  AddUserEntry(db);
}

// Below "Version": the categories, the index entry and "Users" with its "Administrators".
void AddCategories(DatabaseFile& db) {
  AddCategory(db, "Definitions");
  AddCategory(db, "Programs");
  AddCategory(db, "Index");
  CreateIndexEntry(db, "Standard");
  for (std::string_view name :
       {"Deleted", "SystemRegister", "Services", "Filelinks", "Documents"}) {
    AddCategory(db, name);
  }
  db.Datapointer.NewWithHeader(kDown, "Users");
  db.Datapointer.NewWithHeader(kRight, "Administrators");
  db.Datapointer.MoveLeft();
  AddCategory(db, "Replicate");
}

void WriteUserTable(DatabaseFile& db) {
  PushPosition(db);
  BeginDefinition(db, kUserTableName);
  for (const FieldDefinition& entry : UserTable()) AddField(db, entry);
  EndDefinition(db);
  PopPosition(db);
}

}  // namespace

Text ProductLine() {
  return Text(kProductName) + " " + Text(kProductVersion) + " " + Text(kVersionDate);
}

const std::array<FieldDefinition, 10>& UserTable() {
  static const std::array<FieldDefinition, 10> table = {
      Field("Brukernavn", 32, 16, 31, 15, 1),
      Field("Gruppe", 32, 16, 31, 15),
      Field("Full Navn", 64, 16, 63, 30),
      Field("Passord", 32, 16, 31, 10),
      Field("e-post", 63, 16, 64, 25),
      Field("Domene", 63, 16, 64, 20),
      Field("Bruker ID", 4, 5, 8, 8),
      Field("Sist replikert", 8, 43, 14, 14),
      Field("Start replikering", 8, 43, 14, 14),
      Field("Repliker Mappe", 128, 16, 127, 30),
  };
  return table;
}

void BuildSkeleton(DatabaseFile& db, bool full) {
  Datapointer& cursor = db.Datapointer;
  cursor.NewWithHeader(kDown, "System");
  PushPosition(db);
  cursor.NewWithHeader(kRight, "Version");
  PushPosition(db);
  cursor.NewWithHeader(kRight, ProductLine());
  for (const Text& line : DescriptionLines(db))
    cursor.NewWithHeader(kDown, Cut(line, kNameCapacity));
  PopPosition(db);  // "Version"
  if (full) AddCategories(db);
  // The reduced set too goes back to "System": "Data" belongs in the top-level list, and the
  // stack is left balanced.
  PopPosition(db);
  cursor.NewWithHeader(kDown, "Data");
  cursor.NewWithHeader(kRight, kPlaceholderLine);
  if (full) WriteUserTable(db);
}

void AddUserEntry(DatabaseFile& db) {
  db.Datapointer.NewWithHeader(kRight, "User");
  db.Datapointer.MoveLeft();
}

int32_t CreateIndexEntry(DatabaseFile& db, std::string_view name) {
  Datapointer& cursor = db.Datapointer;
  PushPosition(db);
  ScanForString(db, "Index");
  cursor.MoveRight();  // stays on the record when it has no sub-list
  cursor.NewWithHeader(kDown, name);
  std::array<uint8_t, kIndexPayloadSize> payload{};
  EncodeFixed32(payload.data(), kIndexPayloadSize);
  AppendData(db, kIndexPayloadSize, payload.data());
  cursor.Current.SetContentKind(kIndexKind);
  int32_t result = cursor.Save();
  PopPosition(db);
  return result;
}

}  // namespace lat

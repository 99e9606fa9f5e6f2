// A list of two records of one definition with a field of every type, holding values the window
// rounds or cuts (many decimals, times of day, 8-byte integers, Norwegian letters in both code
// pages): what the data outputs must give whole.
#ifndef LAT_TESTS_VIEWER_CLI_EVERY_TYPE_FIXTURE_H_
#define LAT_TESTS_VIEWER_CLI_EVERY_TYPE_FIXTURE_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/felles.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/record_builder.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"

namespace lat::testing {

// What a value is in JSON (and in SQL): the CSV text as a JSON literal, a string, or null.
enum class Typed { kLiteral, kString, kNull };

struct EveryTypeField {
  const char* name;
  uint16_t type;
  uint16_t storage;
  uint16_t decimals;
  std::string stored[2];  // the bytes of each record
  std::string text[2];    // what a data output gives of them (UTF-8; empty for null)
  Typed typed;
};

inline std::string Bytes64(uint64_t bits) {
  std::string bytes(8, '\0');
  EncodeFixed64(reinterpret_cast<uint8_t*>(bytes.data()), bits);
  return bytes;
}
inline std::string Double(double value) {
  return Bytes64(std::bit_cast<uint64_t>(value));
}
// The 80-bit extended real, as the x87 stores it (and this host's long double holds it).
inline std::string Extended(long double value) {
  std::string bytes(10, '\0');
  std::memcpy(bytes.data(), &value, 10);
  return bytes;
}
inline std::string Little(uint64_t value, size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}
inline std::string Pascal(std::string_view text, size_t storage) {
  std::string bytes(storage, '\0');
  bytes[0] = static_cast<char>(text.size());
  std::memcpy(bytes.data() + 1, text.data(), text.size());
  return bytes;
}
inline DateTime At(int year, int month, int day, double seconds) {
  return EncodeDateTime({year, month, day, 0, 0, 0}) + seconds / 86400.0;
}

inline const std::vector<EveryTypeField>& EveryTypeFields() {
  static const std::vector<EveryTypeField> fields = {
      {"Pi",
       kRealType,
       8,
       2,
       {Double(3.141592653589793), Double(0.1 + 0.2)},
       {"3.141592653589793", "0.30000000000000004"},
       Typed::kLiteral},
      {"Liten",
       kFirstRealType,
       8,
       0,
       {Double(-1.25e-300), Double(123456789.0)},
       {"-1.25e-300", "123456789"},
       Typed::kLiteral},
      {"Utvidet",
       kExtendedType,
       10,
       2,
       {Extended(1234.56789012L), Extended(0.5L)},
       {"1234.56789012", "0.5"},
       Typed::kLiteral},
      {"Byte",
       kFirstIntegerType,
       1,
       0,
       {Little(255, 1), Little(0, 1)},
       {"255", "0"},
       Typed::kLiteral},
      {"Kort",
       kFirstIntegerType + 1,
       2,
       0,
       {Little(65535, 2), Little(513, 2)},
       {"65535", "513"},
       Typed::kLiteral},
      {"Heltall",
       kIntegerType,
       4,
       0,
       {Little(0xFFFFFFFF, 4), Little(2147483647, 4)},
       {"-1", "2147483647"},
       Typed::kLiteral},
      {"Langt",
       kLastIntegerType,
       8,
       0,
       {Little(static_cast<uint64_t>(-1234567890123456789), 8), Little(1ULL << 40, 8)},
       {"-1234567890123456789", "1099511627776"},
       Typed::kLiteral},
      {"Tid",
       kDateTimeType,
       8,
       0,
       {Double(At(2001, 2, 3, 18 * 3600)), Double(At(2024, 12, 31, 45296.789))},
       {"2001-02-03T18:00:00", "2024-12-31T12:34:56.789"},
       Typed::kString},
      {"Dag",
       kDateTimeType,
       8,
       0,
       {Double(At(1999, 12, 31, 0)), Double(0.0)},
       {"1999-12-31", "1899-12-30"},
       Typed::kString},
      {"Pakket",
       kPackedDateType,
       4,
       0,
       {Little(17 | 5 << 8 | 24 << 24, 4), Little(0, 4)},
       {"2024-05-17", ""},
       Typed::kString},
      {"Aktiv", kYesNoType, 1, 0, {Little(2, 1), Little(0, 1)}, {"true", "false"}, Typed::kLiteral},
      {"Navn",
       kStringType,
       21,
       0,
       {Pascal("Bl\xE5"
               "b\xE6r \xC6\xD8\xC5",
               21),
        Pascal("", 21)},
       {"Blåbær ÆØÅ", ""},
       Typed::kString},
      {"Dos",
       kOemStringType,
       11,
       0,
       {Pascal("\x91\x9b\x86 \x92\x9d\x8f", 11), Pascal("x", 11)},
       {"æøå ÆØÅ", "x"},
       Typed::kString},
      {"Ref", kTextReferenceType, 4, 0, {Little(77, 4), Little(0, 4)}, {"", ""}, Typed::kNull},
      {"Ukjent", 50, 6, 0, {Little(1, 6), Little(0, 6)}, {"", ""}, Typed::kNull},
  };
  return fields;
}

// The database at path: its "Data" list holds the two records; their positions.
inline std::vector<int32_t> MakeEveryTypeDatabase(DatabaseFile& db, const Text& path) {
  AttachNewDatabase(db, path);
  const std::vector<int32_t> made = BuildTree(db, "Definitions\nData\n  A\n  B\n");
  std::vector<FieldDefinition> entries;
  for (const EveryTypeField& f : EveryTypeFields()) {
    entries.push_back(Field(f.name, f.type, f.storage, 12, f.decimals));
  }
  const int32_t definition = AddDefinition(db, "Alt", entries);
  const std::vector<int32_t> records = {made[2], made[3]};
  for (size_t r = 0; r < 2; ++r) {
    std::string bytes;
    for (const EveryTypeField& f : EveryTypeFields()) bytes += f.stored[r];
    SetLinks(db, records[r], definition, 0);
    db.Datapointer.Load(records[r]);
    AppendData(db, static_cast<int32_t>(bytes.size()),
               reinterpret_cast<const uint8_t*>(bytes.data()));
  }
  return records;
}

}  // namespace lat::testing

#endif  // LAT_TESTS_VIEWER_CLI_EVERY_TYPE_FIXTURE_H_

// Small databases with definitions and data records, built through the engine itself.
#ifndef LAT_TESTS_LATAPI_DEFINITION_FIXTURE_H_
#define LAT_TESTS_LATAPI_DEFINITION_FIXTURE_H_

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>

#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/record_builder.h"
#include "latapi/records.h"
#include "tests/support/test_db.h"

namespace lat {

struct FieldSpec {
  std::string_view name;
  uint16_t type = 16;
  uint16_t storage = 0;
  uint16_t width = 0;
  uint16_t decimals = 0;
  uint16_t display = 0;
  uint8_t hidden = 0;
};

inline FieldDefinition Field(const FieldSpec& spec) {
  FieldDefinition entry;
  entry.SetFieldName(spec.name);
  entry.SetFieldType(spec.type);
  entry.SetStorageLength(spec.storage);
  entry.SetWidth(spec.width);
  entry.SetDecimals(spec.decimals);
  entry.SetDisplayWidth(spec.display);
  entry.SetHidden(spec.hidden);
  return entry;
}

// A ParentReference: type 0, named after the parent.
inline FieldSpec Parent(std::string_view name, uint16_t storage = 0) {
  return {name, 0, storage};
}

// A string[n - 1] value of n bytes.
inline std::string Str(std::string_view text, uint16_t n) {
  return Values().String(text, n).bytes();
}

inline std::string I32(int32_t v) {
  return Values().Integer(v).bytes();
}

// A new in-memory database holding "Definitions" (with its "User") and "Data".
class DefinitionDb {
 public:
  DefinitionDb() { data_ = testing::BuildTree(db(), "Definitions\n  User\nData\n")[2]; }

  DatabaseFile& db() { return memory_.db; }
  Datapointer& cursor() { return memory_.db.Datapointer; }
  std::string& file() { return memory_.fs.MutableContents(memory_.path); }

  // Writes a definition and returns the position of its record; the cursor ends on "Data".
  int32_t Define(std::string_view name, std::initializer_list<FieldSpec> fields) {
    BeginDefinition(db(), name);
    for (const FieldSpec& spec : fields) AddField(db(), Field(spec));
    EXPECT_EQ(EndDefinition(db()), 0);
    const int32_t pos = cursor().Current.Pos();
    cursor().Load(data_);
    return pos;
  }

  // A record in the "Data" list described by the definition at `definition`, with its data
  // block; the cursor ends on it.
  int32_t AddRecord(int32_t definition, const std::string& values) {
    cursor().Load(data_);
    cursor().NewDown();
    cursor().Current.SetDefinitionLink(definition);
    EXPECT_EQ(AppendData(db(), static_cast<int32_t>(values.size()), values.data()), 0);
    return cursor().Current.Pos();
  }

  // A data block appended by hand: a BlockHeader of `length` and the payload.
  int32_t AppendBlock(uint32_t length, const std::string& payload) {
    const auto pos = static_cast<int32_t>(file().size());
    std::string header(16, '\0');
    EncodeFixed32(reinterpret_cast<uint8_t*>(header.data()), length);
    file() += header + payload;
    return pos;
  }

  // Overwrites stored bytes, as a damaged file would hold them.
  void Poke16(int32_t pos, uint16_t v) { memory_.Poke16(pos, v); }

  testing::MemoryDatabase memory_;
  int32_t data_ = 0;
};

class DefinitionFixture : public ::testing::Test, public DefinitionDb {};

}  // namespace lat

#endif  // LAT_TESTS_LATAPI_DEFINITION_FIXTURE_H_

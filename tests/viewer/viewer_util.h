// Fixtures of the viewer's tests: a fresh process state for each test, and small databases
// with definitions, typed values and links to other database files.
#ifndef LAT_TESTS_VIEWER_VIEWER_UTIL_H_
#define LAT_TESTS_VIEWER_VIEWER_UTIL_H_

#include <gtest/gtest.h>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "latapi/database_file.h"
#include "latapi/records.h"
#include "viewer/recording_canvas.h"

namespace lat {

// Readable failures of comparisons of drawn texts.
void PrintTo(const TextCall& call, std::ostream* os);

}  // namespace lat

namespace lat::testing {

// The log, the settings, the engine options, the read-only flag and PaintingNow as in a new
// process, before and after each test.
class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProcess(); }
  void TearDown() override { ResetProcess(); }
  static void ResetProcess();
};

enum FieldType : uint16_t { kInteger = 4, kReal = 8, kString = 16, kYesNo = 32, kDate = 43 };

// A column of a definition; a real takes display - 1 as its Width.
FieldDefinition Field(std::string_view name, uint16_t type, uint16_t storage, uint16_t display,
                      uint16_t decimals = 0);
FieldDefinition HiddenField(std::string_view name, uint16_t type, uint16_t storage);

// The value bytes of a record, in the order of its definition.
class Values {
 public:
  Values& Integer(int32_t v);
  Values& Real(double v);
  Values& YesNo(bool v);
  Values& Date(int year, int month, int day);
  Values& String(std::string_view text, uint16_t storage);  // a string[storage - 1]
  const std::string& bytes() const { return bytes_; }

 private:
  uint8_t* Grow(size_t n);
  std::string bytes_;
};

// Writes a definition below "Definitions" (or below the cursor's record when there is none);
// the position of its record. The cursor ends on it.
int32_t AddDefinition(DatabaseFile& db, std::string_view name,
                      const std::vector<FieldDefinition>& fields);
// A record without a name in that direction from the cursor's, with a definition and values.
// The cursor ends on it; its position.
int32_t AddData(DatabaseFile& db, Direction direction, int32_t definition, const Values& values);
// Gives the record at pos the DefinitionLink and DataLink given, nothing else changed.
void SetLinks(DatabaseFile& db, int32_t pos, int32_t definition, int32_t data);
// Makes the record at pos a link (ContentKind 640) to target in file; mode 1 when search is
// not empty.
void MakeLink(DatabaseFile& db, int32_t pos, std::string_view file, int32_t target,
              std::string_view search = {});

}  // namespace lat::testing

#endif  // LAT_TESTS_VIEWER_VIEWER_UTIL_H_

// The writer side of definitions and data: field entries, the value bytes of a record in the
// order of its definition, and new records holding them. Used by the programs that make
// databases and by the tests. Names and texts are Windows-1252 bytes, as stored.
#ifndef LAT_LATAPI_RECORD_BUILDER_H_
#define LAT_LATAPI_RECORD_BUILDER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "latapi/datapointer.h"
#include "latapi/record_codes.h"
#include "latapi/records.h"

namespace lat {

class DatabaseFile;

// A column of a definition, of a FieldType of record_codes.h. A real takes display - 1 as its
// Width: right-aligned, with one blank before the next column.
FieldDefinition Field(std::string_view name, uint16_t type, uint16_t storage, uint16_t display,
                      uint16_t decimals = 0);

// The value bytes of a record, appended in the order of its definition.
class Values {
 public:
  Values& Integer(int32_t v);
  Values& Real(double v);
  Values& YesNo(bool v);
  Values& Date(int year, int month, int day);
  // A string[storage - 1]: a length byte, then the text cut to fit, zero-filled.
  Values& String(std::string_view text, uint16_t storage);
  // Bytes as they are: a value of a length or a type the others do not make.
  Values& Raw(std::string_view bytes);
  const std::string& bytes() const { return bytes_; }

 private:
  uint8_t* Grow(size_t n);
  std::string bytes_;
};

// Writes a definition below "Definitions" (or below the cursor's record when there is none);
// the position of its record, where the cursor ends.
int32_t AddDefinition(DatabaseFile& db, std::string_view name,
                      const std::vector<FieldDefinition>& fields);
// A record without a name in that direction from the cursor's, with a definition and values;
// its position, where the cursor ends. -1 when the record cannot be made: nothing is written.
int32_t AddDataRecord(DatabaseFile& db, Direction direction, int32_t definition,
                      const Values& values);
// Makes the cursor's record a link (ContentKind 640) to target in file, by position (mode 0) or,
// when search is not empty, by searching that name (mode 1).
void StoreLink(DatabaseFile& db, std::string_view file, int32_t target, std::string_view search);

}  // namespace lat

#endif  // LAT_LATAPI_RECORD_BUILDER_H_

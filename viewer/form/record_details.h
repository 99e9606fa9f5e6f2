// What the details pane shows of the selected record: the fields of its definition with their
// values, the pointer record's own fields, its header name, and the bytes of the pointer record
// and of its data block, each field knowing which bytes it was read from.
#ifndef LAT_VIEWER_FORM_RECORD_DETAILS_H_
#define LAT_VIEWER_FORM_RECORD_DETAILS_H_

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"

namespace lat {

class DatabaseFile;

// The bytes of a record as read from the file.
struct ByteBlock {
  static constexpr int32_t kMaxShown = 4096;  // of a data block, which may be far larger

  int32_t position = 0;  // in the file, where the bytes were read
  std::string bytes;
  bool cut = false;  // the block goes on past the bytes shown
  // bytes[in_file, end) are not in the file (a record the file's end cuts): zero, shown as "--".
  int32_t in_file = std::numeric_limits<int32_t>::max();
  // [from, to) of bytes held by a masked value: '*' here, shown as "**" and "*".
  std::vector<std::pair<int32_t, int32_t>> masked{};
};

enum class DetailBlock : uint8_t { kPointer, kData };

struct DetailField {
  Text name;
  Text type;
  Text width;
  Text value;
  DetailBlock block = DetailBlock::kPointer;
  int32_t offset = 0;  // of its first byte in the block
  int32_t length = 0;  // 0: no bytes of its own (a value outside the bytes shown)
  int32_t entry = -1;  // a definition field's index in its definition; -1 for the others
};

struct RecordDetails {
  bool shown = false;               // false: no record (no database open)
  Text title;                       // "Post 776: Kunder"
  std::vector<DetailField> fields;  // the definition's, with the values
  std::vector<DetailField> record;  // the pointer record's own
  std::vector<Text> problems;       // what could not be read, and why
  ByteBlock pointer;
  ByteBlock data;
};

// The details of the cursor's record. The cursor stays; the record's definition is loaded.
RecordDetails DescribeCurrentRecord(DatabaseFile& db);

// The text of a FieldType: "Tekst (16)".
Text FieldTypeName(uint16_t type);

// A hex dump of the block, 16 bytes a line: "00000310  4b 75 6e ... |Kun...|", the offset
// being the byte's position in the file. Windows-1252; a byte without a character of one
// column is shown as ".", a masked one as "**" and "*", one not in the file as "--" and " ".
std::string HexDumpText(const ByteBlock& block);
// Where byte `index` of the block stands in HexDumpText: the line, and the column of its two
// hex digits.
struct HexPlace {
  int32_t line = 0;
  int32_t column = 0;
};
HexPlace HexPlaceOf(int32_t index);
// The column of the byte's character in the part right of "|".
int32_t HexCharColumn(int32_t index);
// The byte whose hex digits or character stand at (line, column) of HexDumpText; -1 in the
// offsets and the gaps. The byte may lie past the block's end.
int32_t HexByteAt(int32_t line, int32_t column);
// Bytes as the dump writes them, "4c 41 54".
std::string HexOfBytes(std::string_view bytes);
// The characters of a whole line of HexDumpText, without its line feed.
int32_t HexLineLength();

}  // namespace lat

#endif  // LAT_VIEWER_FORM_RECORD_DETAILS_H_

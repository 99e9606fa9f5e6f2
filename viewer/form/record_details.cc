#include "viewer/form/record_details.h"

#include <algorithm>
#include <cstdio>

#include "common/felles.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/field_types.h"
#include "latapi/record_codes.h"
#include "latapi/records.h"
#include "latapi/value_walk.h"
#include "latapi/values.h"
#include "viewer/content_kind.h"

namespace lat {
namespace {

constexpr int32_t kBytesPerLine = 16;
constexpr int32_t kHexColumn = 10;  // after "00000000  "
constexpr int32_t kCharColumn = kHexColumn + 3 * kBytesPerLine + 1;

// A byte the character column shows as itself: ASCII and the letters of Windows-1252 from
// 0xa0 (Norwegian ones among them), each one column wide; not the soft hyphen, which shows as
// nothing.
bool Printable(unsigned char byte) {
  return (byte >= 0x20 && byte < 0x7f) || (byte >= 0xa0 && byte != 0xad);
}

bool Masked(const ByteBlock& block, int32_t i) {
  return std::any_of(block.masked.begin(), block.masked.end(),
                     [i](const auto& range) { return i >= range.first && i < range.second; });
}

enum class Coding : uint8_t { kU32, kI32, kLink, kKind, kTime, kText };

struct RecordField {
  const char* name;
  Coding coding;
  int32_t offset;
  int32_t length;
};

// The pointer record as it lies in the file.
constexpr RecordField kRecordFields[] = {
    {"Length", Coding::kU32, pointer_offset::kLength, 4},
    {"Pos", Coding::kI32, pointer_offset::kPos, 4},
    {"Up", Coding::kLink, pointer_offset::kUp, 4},
    {"Down", Coding::kLink, pointer_offset::kDown, 4},
    {"Left", Coding::kLink, pointer_offset::kLeft, 4},
    {"Right", Coding::kLink, pointer_offset::kRight, 4},
    {"PrefixLink", Coding::kLink, pointer_offset::kPrefixLink, 4},
    {"DataLink", Coding::kLink, pointer_offset::kDataLink, 4},
    {"SourceLink", Coding::kLink, pointer_offset::kSourceLink, 4},
    {"DefinitionLink", Coding::kLink, pointer_offset::kDefinitionLink, 4},
    {"ContentKind", Coding::kKind, pointer_offset::kContentKind, 4},
    {"HeaderLink", Coding::kLink, pointer_offset::kHeaderLink, 4},
    {"Created", Coding::kTime, pointer_offset::kCreated, 8},
    {"Modified", Coding::kTime, pointer_offset::kModified, 8},
    {"AltHeaderLink", Coding::kLink, pointer_offset::kAltHeaderLink, 4},
    {"Magic", Coding::kText, pointer_offset::kMagic, 32},
};

Text CodingName(Coding coding) {
  switch (coding) {
    case Coding::kU32:
      return "u32";
    case Coding::kTime:
      return W("dato og tid (f64)");
    case Coding::kText:
      return W("tekst");
    default:
      return "i32";
  }
}

Text RecordFieldValue(const PointerRecord& record, const RecordField& field) {
  const uint8_t* at = record.data() + field.offset;
  switch (field.coding) {
    case Coding::kU32:
      return Dec(DecodeFixed32(at));
    case Coding::kI32:
      return Dec(static_cast<int32_t>(DecodeFixed32(at)));
    case Coding::kLink: {
      const int32_t link = static_cast<int32_t>(DecodeFixed32(at));
      return link == 0 ? W("0 (ingen)") : Dec(link);
    }
    case Coding::kKind:
      return ContentKindName(record.ContentKind());
    case Coding::kTime: {
      const Text text = DateTimeText(DecodeDouble(at));
      return text.empty() ? W("(ingen)") : text;
    }
    case Coding::kText:
      return record.Magic();
  }
  return {};
}

// Reads [position, position + n) of the file, which must lie inside it.
std::string ReadAt(DatabaseFile& db, int32_t position, int32_t n) {
  std::string bytes(static_cast<size_t>(n), '\0');
  if (n > 0 && db.SeekPos(position) >= 0) db.ReadBytes(bytes.data(), n);
  return bytes;
}

// The header name, or why there is none.
Text HeaderName(DatabaseFile& db, int32_t size, RecordDetails& details) {
  const int32_t link = db.Datapointer.Current.HeaderLink();
  if (link == 0) return {};
  if (link < 0 || int64_t{link} + kHeaderRecordSize > size) {
    details.problems.push_back(W("Overskriften på ") + Dec(link) + W(" ligger utenfor filen (") +
                               Dec(size) + W(" byte)"));
    return {};
  }
  return db.Datapointer.ReadHeader();
}

// The data block's bytes, as far as the block and the file go.
void ReadDataBlock(DatabaseFile& db, int32_t size, RecordDetails& details) {
  const int32_t link = db.Datapointer.Current.DataLink();
  if (link == 0) return;
  if (link < 0 || int64_t{link} + kBlockHeaderSize > size) {
    details.problems.push_back(W("Datablokken på ") + Dec(link) + W(" ligger utenfor filen (") +
                               Dec(size) + W(" byte)"));
    return;
  }
  const uint32_t length =
      DecodeFixed32(reinterpret_cast<const uint8_t*>(ReadAt(db, link, kBlockHeaderSize).data()));
  int64_t end = int64_t{link} + length;
  if (length < static_cast<uint32_t>(kBlockHeaderSize) || end > size) {
    details.problems.push_back(W("Datablokken på ") + Dec(link) + W(" er oppgitt til ") +
                               Dec(length) + W(" byte, men filen slutter etter ") + Dec(size));
    end = size;
  }
  const int64_t shown = std::min<int64_t>(end - link, ByteBlock::kMaxShown);
  details.data.position = link;
  details.data.bytes = ReadAt(db, link, static_cast<int32_t>(shown));
  details.data.cut = end - link > shown;
}

// The cursor's record as the file holds it, at the position its bytes were read from: a record
// the file's end cuts has the bytes past the end marked, not those an earlier read left. A
// record the cursor did not read itself is taken to lie at its Pos.
ByteBlock PointerBytes(DatabaseFile& db, int32_t size) {
  const Datapointer& cursor = db.Datapointer;
  const std::string_view held(reinterpret_cast<const char*>(cursor.Current.data()),
                              cursor.Current.size());
  ByteBlock block;
  block.position = cursor.ReadPos;
  int64_t in_file = std::clamp<int64_t>(int64_t{size} - cursor.ReadPos, 0, kPointerRecordSize);
  block.bytes = ReadAt(db, block.position, static_cast<int32_t>(in_file));
  if (in_file != cursor.ReadLength || block.bytes != held.substr(0, block.bytes.size())) {
    block.position = cursor.Current.Pos();
    in_file = kPointerRecordSize;
    block.bytes = held;
  }
  block.bytes.resize(kPointerRecordSize, '\0');
  if (in_file < kPointerRecordSize) block.in_file = static_cast<int32_t>(in_file);
  return block;
}

Text WidthText(const FieldDefinition& entry) {
  return Dec(ColumnWidth(entry)) + W(" tegn, ") + Dec(entry.StorageLength()) + W(" byte");
}

// What the value masks, its bytes mask too, as far as they are shown.
void Mask(int32_t offset, int32_t length, ByteBlock& block) {
  const int32_t shown = static_cast<int32_t>(block.bytes.size());
  const int32_t from = std::min(offset, shown);
  const int32_t to = std::min(offset + length, shown);
  if (from == to) return;
  std::fill(block.bytes.begin() + from, block.bytes.begin() + to, '*');
  block.masked.emplace_back(from, to);
}

// Every entry of the loaded definition that has a type, hidden ones too, with its value as the
// row shows it.
void DescribeValues(DatabaseFile& db, RecordDetails& details) {
  const ValueLayout layout = LayoutOfLoaded(db);
  const int32_t data_size = static_cast<int32_t>(details.data.bytes.size());
  bool beyond = false;
  ValueWalk walk(db, layout);
  const std::vector<FieldDefinition>& entries = walk.fields();
  for (const ValueLayout::Value& value : layout.values()) {
    const FieldDefinition& entry = entries[value.index];
    const uint8_t* bytes = walk.View(value);
    DetailField field{entry.FieldName(),
                      FieldTypeName(entry.FieldType()),
                      WidthText(entry),
                      {},
                      DetailBlock::kData};
    field.offset = kBlockHeaderSize + static_cast<int32_t>(value.offset);
    field.entry = value.index;
    const int32_t past = field.offset + value.length - data_size;
    field.length = past > 0 ? 0 : value.length;
    if (past > 0 && !details.data.cut) beyond = true;
    if (!value.shown) {
      field.value = W("(skjult)");
    } else {
      AppendValueText(walk.Shown(value).type, entry, bytes, &field.value);
    }
    if (value.type == kPasswordType) Mask(field.offset, value.length, details.data);
    details.fields.push_back(std::move(field));
  }
  walk.Finish();
  if (beyond) details.problems.push_back(W("Verdiene går forbi slutten av datablokken"));
}

}  // namespace

Text FieldTypeName(uint16_t type) {
  return W(TraitsOf(type).name) + " (" + Dec(type) + ")";
}

RecordDetails DescribeCurrentRecord(DatabaseFile& db) {
  RecordDetails details;
  if (!db.IsOpen()) return details;
  details.shown = true;
  const PointerRecord record = db.Datapointer.Current;
  const int32_t size = db.AppendPos();
  details.pointer = PointerBytes(db, size);
  for (const RecordField& field : kRecordFields) {
    const bool read = field.offset + field.length <= details.pointer.in_file;
    details.record.push_back({W(field.name), CodingName(field.coding), Dec(field.length) + " byte",
                              read ? RecordFieldValue(record, field) : W("(ikke i filen)"),
                              DetailBlock::kPointer, field.offset, field.length});
  }
  if (record.Length() != static_cast<uint32_t>(kPointerRecordSize)) {
    // A link led into other bytes: what they would mean as a pointer record is shown, but the
    // reader should know that it is none.
    details.problems.push_back(W("Dette er ingen pekerpost: Length er ") + Dec(record.Length()) +
                               W(", ikke 256"));
  }
  const Text name = HeaderName(db, size, details);
  details.title =
      W("Post ") + Dec(details.pointer.position) + (name.empty() ? Text() : ": " + name);
  ReadDataBlock(db, size, details);
  const int32_t definition = record.DefinitionLink();
  if (definition == 0) return details;
  if (definition < 0 || int64_t{definition} + kPointerRecordSize > size) {
    details.problems.push_back(W("Definisjonen på ") + Dec(definition) +
                               W(" ligger utenfor filen (") + Dec(size) + W(" byte)"));
    return details;
  }
  LoadDefinitionOfCurrent(db);
  if (!db.DefinitionBuffer.DefinitionsLoaded) {
    details.problems.push_back(W("Definisjonen (DefinitionLink ") + Dec(record.DefinitionLink()) +
                               W(") kan ikke hentes"));
    return details;
  }
  if (record.DataLink() > 0 && !details.data.bytes.empty()) DescribeValues(db, details);
  return details;
}

std::string HexDumpText(const ByteBlock& block) {
  std::string text;
  const int32_t n = static_cast<int32_t>(block.bytes.size());
  char piece[16];
  for (int32_t line = 0; line * kBytesPerLine < n; ++line) {
    // A damaged record may claim any position: the sum is taken wide, and shown as the
    // file's 32-bit offset it stands for.
    const int64_t at = int64_t{block.position} + int64_t{line} * kBytesPerLine;
    std::snprintf(piece, sizeof piece, "%08x  ", static_cast<unsigned>(at & 0xffffffff));
    text += piece;
    std::string chars;
    for (int32_t k = 0; k < kBytesPerLine; ++k) {
      const int32_t i = line * kBytesPerLine + k;
      if (i >= n) {
        text += "   ";
        continue;
      }
      if (i >= block.in_file) {
        text += "-- ";
        chars += ' ';
        continue;
      }
      if (Masked(block, i)) {
        text += "** ";
        chars += '*';
        continue;
      }
      const auto byte = static_cast<unsigned char>(block.bytes[static_cast<size_t>(i)]);
      std::snprintf(piece, sizeof piece, "%02x ", byte);
      text += piece;
      chars += Printable(byte) ? static_cast<char>(byte) : '.';
    }
    text += "|" + chars + "|\n";
  }
  if (block.cut) text += "...\n";
  return text;
}

HexPlace HexPlaceOf(int32_t index) {
  return {index / kBytesPerLine, kHexColumn + 3 * (index % kBytesPerLine)};
}

int32_t HexCharColumn(int32_t index) {
  return kCharColumn + index % kBytesPerLine;
}

int32_t HexByteAt(int32_t line, int32_t column) {
  if (line < 0) return -1;
  int32_t k = -1;
  if (column >= kHexColumn && column < kHexColumn + 3 * kBytesPerLine) {
    k = (column - kHexColumn) / 3;
  } else if (column >= kCharColumn && column < kCharColumn + kBytesPerLine) {
    k = column - kCharColumn;
  }
  return k < 0 ? -1 : line * kBytesPerLine + k;
}

std::string HexOfBytes(std::string_view bytes) {
  std::string hex;
  char piece[4];
  for (const char c : bytes) {
    std::snprintf(piece, sizeof piece, hex.empty() ? "%02x" : " %02x",
                  static_cast<unsigned char>(c));
    hex += piece;
  }
  return hex;
}

int32_t HexLineLength() {
  return kCharColumn + kBytesPerLine + 1;
}

}  // namespace lat

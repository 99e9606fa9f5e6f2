// Any definition entries and value bytes through the value formatting, alone and as the
// painter and the captions meet them: read from a record of a small database built around them.
//
// Input: one flag byte, the entries (64 bytes each), then the value bytes.
//   flag bit 0   the definition is the user table (whose passwords are never shown)
//   flag bit 1   the definition says it inherits
//   flag >> 2    the number of entries - 1, modulo 16
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/number_text.h"
#include "latapi/record_codes.h"
#include "latapi/values.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_db.h"

namespace lat {
namespace {

constexpr int32_t kDefinitionPos = 256;
constexpr int32_t kHeaderPos = 512;
constexpr int32_t kDefinitionBlockPos = kHeaderPos + kHeaderRecordSize;
const Text kName = "values.pdb";

struct Input {
  bool user_table = false;
  bool inherits = false;
  std::vector<FieldDefinition> entries;
  std::string_view values;
};

Input Split(const uint8_t* data, size_t size) {
  Input in;
  in.user_table = (data[0] & 1) != 0;
  in.inherits = (data[0] & 2) != 0;
  in.entries.resize(1 + (data[0] >> 2) % 16);
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (FieldDefinition& entry : in.entries) {
    const size_t n = std::min(rest.size(), entry.size());
    std::memcpy(entry.data(), rest.data(), n);
    rest.remove_prefix(n);
  }
  in.values = rest;
  return in;
}

std::string_view DefinitionName(const Input& in) {
  return in.user_table ? kUserTableDefinition : std::string_view("Def");
}

template <typename Image>
void Put(std::string& file, int32_t pos, const Image& image) {
  file.resize(std::max(file.size(), static_cast<size_t>(pos) + image.size()));
  std::memcpy(file.data() + pos, image.data(), image.size());
}

// The root, the definition below it, and the record whose values are read. Its position.
int32_t BuildFile(const Input& in, std::string& file) {
  PointerRecord root = RootRecordImage();
  root.SetDown(kDefinitionPos);
  Put(file, 0, root);
  PointerRecord definition = RootRecordImage();
  definition.SetPos(kDefinitionPos);
  definition.SetHeaderLink(kHeaderPos);
  definition.SetDataLink(kDefinitionBlockPos);
  definition.SetContentKind(kHeaderKind + kDefinitionKind);
  Put(file, kDefinitionPos, definition);
  HeaderRecord header;
  header.SetLength(kHeaderRecordSize);
  header.SetOwnerPos(kDefinitionPos);
  header.SetName(DefinitionName(in));
  Put(file, kHeaderPos, header);
  const auto count = static_cast<uint32_t>(in.entries.size());
  DefinitionHeader block;
  block.SetLength(kBlockHeaderSize + kFieldDefinitionSize * count);
  block.SetFieldCount(static_cast<uint16_t>(count));
  block.SetInherits(in.inherits ? 1 : 0);
  Put(file, kDefinitionBlockPos, block);
  int32_t pos = kDefinitionBlockPos + kBlockHeaderSize;
  for (const FieldDefinition& entry : in.entries) {
    Put(file, pos, entry);
    pos += kFieldDefinitionSize;
  }
  PointerRecord record = RootRecordImage();
  record.SetPos(pos);
  record.SetDefinitionLink(kDefinitionPos);
  record.SetDataLink(pos + kPointerRecordSize);
  record.SetContentKind(kDataKind);
  Put(file, pos, record);
  BlockHeader values;
  values.SetLength(static_cast<uint32_t>(kBlockHeaderSize + in.values.size()));
  Put(file, pos + kPointerRecordSize, values);
  file += in.values;
  return pos;
}

void CheckValue(const FieldDefinition& entry, const ValueBytes& value, std::string_view name) {
  bool added = true;
  const Text row = FormatFieldValue(entry, value, FormatStyle::kRow, name, &added);
  const Text summary = FormatFieldValue(entry, value, FormatStyle::kSummary, name);
  fuzz::Check(row.size() <= kMaxValueText, "a value is at most 255 characters");
  fuzz::Check(summary == (added ? row : Text()), "a summary takes the row's text or nothing");
  if (name == kUserTableDefinition && entry.FieldName() == kPasswordField) {
    fuzz::Check(row.empty() || row == "********", "a password is never shown");
  }
}

void FormatAlone(const Input& in) {
  ValueBytes value{};
  std::copy_n(in.values.begin(), std::min(in.values.size(), value.size()), value.begin());
  for (const FieldDefinition& entry : in.entries) {
    CheckValue(entry, value, "");
    CheckValue(entry, value, kUserTableDefinition);
  }
}

void FormatFromFile(const Input& in) {
  std::string file;
  const int32_t record = BuildFile(in, file);
  testing::MemoryFileSystem fs;
  fs.SetContents(kName, file);
  fs.Install();
  DatabaseFile db;
  fuzz::Check(testing::AttachExistingDatabase(db, kName, AccessMode::kReadOnly), "opens");
  db.Datapointer.Load(record);
  fuzz::Check(RecordSummary(db).size() <= kMaxValueText, "a summary is at most 255 characters");
  fuzz::Check(RecordCaption(db).size() <= kMaxValueText, "a caption is at most 255 characters");
  LoadDefinitionOfCurrent(db);
  db.Datapointer.Load(record);
  std::vector<Text> one_by_one;
  WalkShownValues(db, [&](const FieldDefinition& entry, const ValueLayout::Value& value) {
    one_by_one.push_back(FormatShownValue(entry, value, FormatStyle::kRow));
    fuzz::Check(one_by_one.back().size() <= kMaxValueText,
                "a shown value is at most 255 characters");
  });
  std::vector<Text> in_place;
  VisitShownValues(
      db, LayoutOfLoaded(db),
      [&](const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes) {
        AppendValueText(value.type, entry, bytes, &in_place.emplace_back());
      });
  fuzz::Check(in_place == one_by_one,
              "values read in one piece show as they do read one by one into ValueBuffer");
  fuzz::Check(db.PositionStack.Count == 0, "every saved cursor position is taken back");
  fuzz::Check(fs.writes() == 0 && fs.Contents(kName) == file, "reading values writes nothing");
}

}  // namespace
}  // namespace lat

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const lat::Input in = lat::Split(data, size);
  lat::FormatAlone(in);
  lat::FormatFromFile(in);
  return 0;
}

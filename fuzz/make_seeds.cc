// make_seeds: writes the seed corpora of the fuzz targets, one folder per target below the
// folder given: databases made by the engine (both skeletons, a record of every content kind,
// damaged copies of it), the database files named after the folder (the demo pair), settings
// files, definition entries of every field type with values, and the steps of built and damaged
// structures.
//
// usage: make_seeds CORPUS_FOLDER [DATABASE...]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/felles.h"
#include "fuzz/structure_steps.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/field_types.h"
#include "latapi/open.h"
#include "latapi/record_codes.h"
#include "latapi/records.h"
#include "latapi/scan.h"
#include "latapi/skeleton.h"
#include "ls_reg/platform.h"
#include "ls_reg/settings.h"
#include "ls_reg/sysinfo.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_db.h"

namespace lat {
namespace {

namespace fs = std::filesystem;

// Verbose, a grid of 23 lines; a click on a parent disc, one on a sub-list disc with Down
// pressed after it, one on a row. The command that reads the file comes from the seed's number.
constexpr std::string_view kControl{"\x29\x00\x02\x05\x01\x02\x03\x00", 8};
const Text kName = "fuzz.pdb";  // the name the database target gives its file

void Write(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Bytes(const void* data, size_t n) {
  return std::string(static_cast<const char*>(data), n);
}

// The file that Open leaves behind for a root-only database; reduced when asked.
std::string Skeleton(bool full) {
  testing::MemoryFileSystem memory;
  memory.Install();
  const PointerRecord root = RootRecordImage();
  memory.SetContents(kName, Bytes(root.data(), root.size()));
  SelectSection("LATTISAN-SERVER");
  IniWriteString("AutoCreateRecords", full ? "0" : "1");
  ResetSection();
  DatabaseFile db;
  Open(db, kName);
  return memory.Contents(kName);
}

// A record below the cursor's, of that content kind; its position.
int32_t AddKind(DatabaseFile& db, std::string_view name, int32_t kind) {
  db.Datapointer.NewWithHeader(kDown, name);
  db.Datapointer.Current.SetContentKind(kind);
  db.Datapointer.Save();
  return db.Datapointer.Current.Pos();
}

void AddLink(DatabaseFile& db, std::string_view search, int32_t target) {
  DatabaseLink link;
  link.SetLinkFile(kName);  // itself: the only file there is
  link.SetLinkFlags(search.empty() ? 0 : 129);
  link.SetSearchText(search);
  link.SetTargetPos(target);
  db.Datapointer.NewDown();
  db.Datapointer.Current.SetContentKind(kLinkKind - kDataKind);  // AppendData adds kDataKind
  AppendData(db, kDatabaseLinkSize, link.data());
}

std::string ValueFor(const FieldDefinition& entry);

// A small tree with the user table's definition, a row of its values, and a record of every
// content kind the captions know, all in the list that Open shows first.
std::string EveryKind() {
  testing::MemoryFileSystem memory;
  memory.Install();
  DatabaseFile db;
  testing::AttachNewDatabase(db, kName);
  testing::BuildTree(db, "System\n  Version\nDefinitions\n  User\nData\n  Rows\n");
  BeginDefinition(db, kUserTableName);
  std::string row;
  for (const FieldDefinition& entry : UserTable()) {
    AddField(db, entry);
    row += ValueFor(entry);
  }
  EndDefinition(db);
  const int32_t definition = db.Datapointer.Current.Pos();
  Datapointer& cursor = db.Datapointer;
  const int32_t rows = ScanForString(db, "Rows");
  cursor.NewDown();
  AppendData(db, static_cast<int32_t>(row.size()), row.data());
  cursor.Current.SetDefinitionLink(definition);
  cursor.Save();
  AddKind(db, "value", kHeaderKind);
  const int32_t value_header = cursor.Current.HeaderLink();
  AddKind(db, "key", kKeyValueKind);
  cursor.Current.SetDataLink(value_header);
  cursor.Save();
  AddKind(db, "own name", kAltHeaderKind);
  cursor.Current.SetAltHeaderLink(value_header);
  cursor.Save();
  for (int32_t kind : {2048, 4100, 32, 7}) AddKind(db, "kind " + Dec(kind), kind);
  AddLink(db, "Definitions", 0);
  AddLink(db, "", rows);
  return memory.Contents(kName);
}

template <typename Image>
Image ImageAt(const std::string& file, int32_t pos) {
  Image image;
  std::memcpy(image.data(), file.data() + pos, image.size());
  return image;
}

template <typename Image>
void PutImage(std::string& file, int32_t pos, const Image& image) {
  std::memcpy(file.data() + pos, image.data(), image.size());
}

// The position of the record of that name, found in the bytes.
int32_t Find(const std::string& file, std::string_view name) {
  for (int32_t pos = 0; pos + kPointerRecordSize <= static_cast<int32_t>(file.size()); ++pos) {
    const PointerRecord r = ImageAt<PointerRecord>(file, pos);
    const int32_t h = r.HeaderLink();
    if (r.Pos() != pos || r.Length() != 256 || h <= 0 ||
        h + kHeaderRecordSize > static_cast<int32_t>(file.size())) {
      continue;
    }
    if (ImageAt<HeaderRecord>(file, h).NameView() == name) return pos;
  }
  std::fprintf(stderr, "make_seeds: no record %.*s\n", static_cast<int>(name.size()), name.data());
  std::exit(1);
}

// Copies of a database, each damaged in one way an old or crafted file may be.
std::vector<std::pair<std::string, std::string>> Damaged(const std::string& good) {
  std::vector<std::pair<std::string, std::string>> out;
  auto edit = [&](const char* name, int32_t pos, auto change) {
    std::string file = good;
    PointerRecord r = ImageAt<PointerRecord>(file, pos);
    change(r, file);
    PutImage(file, pos, r);
    out.emplace_back(name, file);
  };
  const int32_t data = Find(good, "Data");
  const int32_t first = ImageAt<PointerRecord>(good, data).Right();
  const int32_t users = Find(good, "Database Bruker");
  int32_t last = first;
  while (ImageAt<PointerRecord>(good, last).Down() != 0)
    last = ImageAt<PointerRecord>(good, last).Down();
  edit("cycle-in-data-list", last, [&](PointerRecord& r, std::string&) { r.SetDown(first); });
  edit("negative-link", data, [](PointerRecord& r, std::string&) { r.SetRight(-256); });
  edit("link-past-end", first, [](PointerRecord& r, std::string&) { r.SetDown(0x7FFFFF00); });
  edit("odd-link", data, [](PointerRecord& r, std::string&) { r.SetRight(r.Right() + 3); });
  edit("huge-block", users, [](PointerRecord& r, std::string& file) {
    BlockHeader block = ImageAt<BlockHeader>(file, r.DataLink());
    block.SetLength(0xFFFFFFF0u);
    PutImage(file, r.DataLink(), block);
  });
  edit("definition-inherits-itself", users, [](PointerRecord& r, std::string& file) {
    DefinitionHeader header = ImageAt<DefinitionHeader>(file, r.DataLink());
    header.SetInherits(1);
    PutImage(file, r.DataLink(), header);
    FieldDefinition entry = ImageAt<FieldDefinition>(file, PayloadPos(r.DataLink()));
    entry.SetFieldType(kParentReferenceType);
    entry.SetFieldName("Database Bruker");
    PutImage(file, PayloadPos(r.DataLink()), entry);
  });
  edit("header-length-65535", Find(good, "System"), [](PointerRecord& r, std::string& file) {
    EncodeFixed16(reinterpret_cast<uint8_t*>(file.data()) + r.HeaderLink(), 0xFFFF);
  });
  out.emplace_back("cut-inside-a-record", good.substr(0, 3000));
  out.emplace_back("cut-inside-the-root", good.substr(0, 100));
  return out;
}

void DatabaseSeeds(const fs::path& folder, const std::vector<fs::path>& given) {
  const PointerRecord root = RootRecordImage();
  int number = 0;
  auto seed = [&](const std::string& name, const std::string& file) {
    Text control(kControl);
    control[0] = static_cast<char>(control[0] | (number++ % 4) << 6);
    Write(folder / name, control + file);
  };
  seed("root-only", Bytes(root.data(), root.size()));
  seed("skeleton-full", Skeleton(true));
  seed("skeleton-reduced", Skeleton(false));
  const std::string kinds = EveryKind();
  seed("every-kind", kinds);
  for (const auto& [name, file] : Damaged(kinds)) seed(name, file);
  for (const fs::path& file : given) seed(file.filename().string(), Read(file));
}

// A value of the field's type, StorageLength bytes.
std::string ValueFor(const FieldDefinition& entry) {
  std::string v(entry.StorageLength(), '\0');
  auto* p = reinterpret_cast<uint8_t*>(v.data());
  const uint16_t type = entry.FieldType();
  if (IsStringType(type) && !v.empty()) {
    const std::string_view text = type == kOemStringType ? "\x9b\x9d\x86 OEM" : "Kari Nordmann";
    const size_t n = std::min(text.size(), v.size() - 1);
    p[0] = static_cast<uint8_t>(n);
    std::memcpy(p + 1, text.data(), n);
  } else if ((IsBinary64Type(type) || type == kDateTimeType) && v.size() >= 8) {
    EncodeDouble(p, type == kDateTimeType ? 45000.75 : -1234.5678);
  } else if (type == kExtendedType && v.size() >= 10) {
    const uint8_t pi[10] = {0x35, 0xC2, 0x68, 0x21, 0xA2, 0xDA, 0x0F, 0xC9, 0x00, 0x40};
    std::memcpy(p, pi, sizeof pi);
  } else if (type == kPackedDateType && v.size() >= 4) {
    EncodeFixed32(p, (2024u << 16) | (5u << 8) | 17u);
  } else if (v.size() >= 4) {
    EncodeFixed32(p, static_cast<uint32_t>(-42));
  } else if (!v.empty()) {
    p[0] = 1;
  }
  return v;
}

FieldDefinition Entry(std::string_view name, uint16_t type, uint16_t storage, uint16_t width,
                      uint16_t decimals = 0) {
  FieldDefinition entry;
  entry.SetFieldName(name);
  entry.SetFieldType(type);
  entry.SetStorageLength(storage);
  entry.SetWidth(width);
  entry.SetDecimals(decimals);
  return entry;
}

// The flag byte, the entries and their values, as the values target reads them.
std::string ValuesInput(uint8_t flags, const std::vector<FieldDefinition>& entries) {
  std::string input(1, static_cast<char>(flags | ((entries.size() - 1) << 2)));
  std::string values;
  for (const FieldDefinition& entry : entries) {
    input += Bytes(entry.data(), entry.size());
    values += ValueFor(entry);
  }
  return input + values;
}

void ValuesSeeds(const fs::path& folder) {
  const std::vector<FieldDefinition> users(UserTable().begin(), UserTable().end());
  Write(folder / "user-table", ValuesInput(1, users));
  auto write_type = [&](uint16_t code, const FieldSeed& seed) {
    Write(folder / ("type-" + std::to_string(code)),
          ValuesInput(0, {Entry("Felt", code, seed.storage, seed.width, seed.decimals)}));
  };
  for (const FieldTypeTraits& type : kFieldTypes) {
    if (type.seeded) write_type(type.first, type.seed);
  }
  write_type(kUnknownSeedType, kUnknownSeed);
  Write(folder / "inherits-from-itself",
        ValuesInput(2, {Entry("Def", 0, 0, 0), Entry("Navn", 16, 21, 10)}));
}

void SettingsSeeds(const fs::path& folder) {
  Write(folder / "typical",
        "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=0\r\nDeleteTemporaryFiles=1\r\n"
        "FulltNavn=Kari Nordmann\r\nFirma_Navn=Korvella\r\n\r\n[FOLDERS]\r\n"
        "etc_folder=/home/kari/.config/Korvella/etc/\r\nlog_folder=/home/kari/.config/Korvella/log/"
        "\r\n"
        "\r\n[LATTISAN-SERVER]\r\nCreateBackup=1\r\nAutoCreateDatabase=0\r\n"
        "ReadOnlyDatabase=0\r\nAutoCreateRecords=0\r\n");
  Write(folder / "comments-and-lf",
        "; made by hand\n# another comment\n[standard]\n  logtofile = 7 \n\n[Lattisan-Server]\n"
        "readonlydatabase=+1\nAutoCreateRecords=-2147483648\n");
  Write(folder / "messy",
        "stray=before any section\n[STANDARD]\nLogToFile=ja\n[STANDARD]\nLogToFile=1\n"
        "[ FOLDERS ]\n=no key\nTemp_folder\n[unclosed\nkey=a=b\n[LATTISAN-SERVER]x\n"
        "AutoCreateRecords=99999999999");
}

// A small tree (System, Data, Definitions; the user table's definition; Rows below Data with
// two rows of it; a link by position and one by name below System), then damaged one way each.
void StructureSeeds(const fs::path& folder) {
  using namespace fuzz;
  // The records in the order made: 1 System, 2 Data, 3 Definitions, 4 the definition, 5 Rows,
  // 6 and 7 the rows, 8 and 9 the links.
  struct Step {
    uint8_t what, a, b, c;
  };
  const std::vector<Step> tree = {
      {kBuildBelow, 0, 0, 0},       {kBuildBelow, 1, 1, 0}, {kBuildBelow, 2, 2, 0},
      {kBuildDefinition, 0, 54, 3}, {kBuildRight, 2, 4, 0}, {kBuildRow, 5, 0, 63},
      {kBuildRow, 6, 0, 63},        {kBuildLink, 1, 2, 0},  {kBuildLink, 1, 2, 4}};
  auto other = [](uint8_t kind, uint8_t record) {
    return static_cast<uint8_t>(kind | record << 3);
  };
  const std::vector<std::pair<std::string, std::vector<Step>>> seeds = {
      {"tree", {}},
      {"cycle-down", {{kDamageLink, 7, kDownLink, other(kToOther, 5)}}},
      {"cycle-up", {{kDamageLink, 5, kUpLink, other(kToOther, 7)}}},
      {"sub-list-cycle", {{kDamageLink, 5, kRightLink, other(kToOther, 2)}}},
      {"negative-links",
       {{kDamageLink, 2, kRightLink, other(kNegative, 5)},
        {kDamageLink, 6, kLeftLink, other(kNegative, 2)}}},
      {"link-into-a-record", {{kDamageLink, 1, kDownLink, other(kIntoRecord, 3)}}},
      {"header-past-end", {{kDamageLink, 6, kHeaderLink, other(kPastEnd, 0)}}},
      {"huge-block", {{kDamageBlock, 6, 0, 0}}},
      {"short-block", {{kDamageBlock, 6, 2, 3}}},
      {"definition-link-to-a-row", {{kDamageDefinition, 6, 0, 7}}},
      {"definition-of-65535-fields", {{kDamageDefinition, 6, 1, 255}}},
      {"header-length-65535", {{kDamageHeader, 1, 0, 1}}},
      {"deep-sub-lists", {{kBuildChain, 5, 255, 1}}},
      {"long-list-with-a-skip",
       {{kBuildChain, 5, 255, 0}, {kDamageLink, 7, kUpLink, other(kToOther, 5)}}},
      {"cut-inside-a-row", {{kDamageCut, 6, 0, other(kIntoRecord, 6)}}},
  };
  int number = 0;
  for (const auto& [name, damage] : seeds) {
    Text input(kControl);
    input[0] = static_cast<char>(input[0] | (number % 4) << 6);
    input[7] = static_cast<char>(number++ % 8 == 7 ? 2 : 0);  // convert once in a while
    for (const std::vector<Step>& steps : {tree, damage}) {
      for (const Step& step : steps) input += Bytes(&step, sizeof step);
    }
    Write(folder / name, input);
  }
}

}  // namespace
}  // namespace lat

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seeds CORPUS_FOLDER [DATABASE...]\n");
    return 2;
  }
  // Seeds that do not change with the machine or the day they are made on.
  lat::SetClockForTesting([] { return lat::EncodeDateTime({2011, 1, 30, 12, 0, 0}); });
  lat::SetProgramFilePathForTesting("C:\\Korvella\\latview.exe");
  lat::UserOverride() = "kari";
  const std::filesystem::path corpus = argv[1];
  lat::DatabaseSeeds(corpus / "database", {argv + 2, argv + argc});
  lat::ValuesSeeds(corpus / "values");
  lat::SettingsSeeds(corpus / "settings");
  lat::StructureSeeds(corpus / "structure");
  return 0;
}

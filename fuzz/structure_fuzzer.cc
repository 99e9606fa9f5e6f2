// Databases built the way the tests build them (tests/support/test_db.h and the record builder)
// and then damaged the ways old and crafted files are: links that form cycles, point backwards,
// into the middle of a record or far past the end, data blocks of huge or too short lengths,
// definition links to records that are no definitions, lists and sub-lists thousands deep, and
// files cut anywhere. Each is then viewed and read as the raw-bytes target does
// (fuzz/view_database.h): the file must come out byte-identical and nothing else be created.
//
// Input: the control bytes of ViewDatabase, then steps of four bytes (what, a, b, c). The
// building steps run in order through the engine; the damage steps are applied to the bytes
// after the last building step, in order, and a cut last of all.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/structure_steps.h"
#include "fuzz/view_database.h"
#include "latapi/coding.h"
#include "latapi/definitions.h"
#include "latapi/record_builder.h"
#include "latapi/record_codes.h"
#include "latapi/records.h"
#include "latapi/skeleton.h"
#include "tests/support/test_db.h"

namespace lat {
namespace {

using namespace fuzz;  // the steps

constexpr size_t kStepBytes = 4;
constexpr size_t kMaxSteps = 64;
constexpr size_t kMaxRecords = 6000;  // a deep chain is 16 times b records long

// Names the engine and the painter look for, and some that they do not.
constexpr std::string_view kNames[] = {"System", "Data",    "Definitions",  "Index",
                                       "Rows",   "Version", kUserTableName, "",
                                       "a",      "Eiendom", "\xe6\xf8\xe5", "Data"};

std::string_view NameOf(uint8_t code) {
  return kNames[code % std::size(kNames)];
}

struct Step {
  uint8_t what, a, b, c;
};

// The file as it is built: the records made, in order, the root first.
class Builder {
 public:
  Builder() : memory_(fuzz::kViewedName) { records_.push_back(0); }

  void Build(const Step& s) {
    if (records_.size() >= kMaxRecords) return;
    DatabaseFile& db = memory_.db;
    const auto what = static_cast<StructureStep>(s.what % 6);
    switch (what) {
      case kBuildBelow:
      case kBuildRight:
        db.Datapointer.Load(Record(s.a));
        Made(what == kBuildBelow ? testing::AddBelow(db, NameOf(s.b))
                                 : testing::AddRight(db, NameOf(s.b)));
        break;
      case kBuildChain:
        Chain(s);
        break;
      case kBuildDefinition:
        Definition(s);
        break;
      case kBuildRow:
        DataRecord(s);
        break;
      default:
        Link(s);
    }
  }

  std::string bytes() const { return memory_.bytes(); }
  int32_t Record(uint8_t code) const { return records_[code % records_.size()]; }
  int32_t Definition(uint8_t code) const {
    return definitions_.empty() ? Record(code) : definitions_[code % definitions_.size()];
  }

 private:
  void Made(int32_t pos) {
    if (pos > 0 && pos != records_.back()) records_.push_back(pos);
  }

  // A list (Down) or a line of sub-lists (Right) of 1 + 16 b records from a record.
  void Chain(const Step& s) {
    DatabaseFile& db = memory_.db;
    db.Datapointer.Load(Record(s.a));
    const size_t length = std::min<size_t>(1 + 16 * size_t{s.b}, kMaxRecords - records_.size());
    for (size_t i = 0; i < length; ++i) {
      const int32_t pos = (s.c & 1) != 0 ? testing::AddRight(db, NameOf(s.c >> 1))
                                         : testing::AddBelow(db, NameOf(s.c >> 1));
      if (pos <= 0 || pos == records_.back()) return;
      records_.push_back(pos);
    }
  }

  // A definition of up to six fields of the user table, from field a, below "Definitions" when
  // there is one, else below a record.
  void Definition(const Step& s) {
    DatabaseFile& db = memory_.db;
    db.Datapointer.Load(Record(s.c));
    std::vector<FieldDefinition> fields;
    for (size_t i = 0; i < 1u + s.b % 6; ++i) {
      fields.push_back(UserTable()[(s.a + i) % UserTable().size()]);
    }
    const int32_t pos = AddDefinition(db, NameOf(s.b >> 3), fields);
    if (pos > 0) {
      definitions_.push_back(pos);
      Made(pos);
    }
  }

  // A row of a definition (or of none) with the values c chooses: as many as the definition
  // has, fewer or more.
  void DataRecord(const Step& s) {
    DatabaseFile& db = memory_.db;
    db.Datapointer.Load(Record(s.a));
    Values values;
    if ((s.c & 1) != 0) values.String("Kari Nordmann", static_cast<uint16_t>(1 + (s.c >> 1) % 40));
    if ((s.c & 2) != 0) values.Integer(-s.c);
    if ((s.c & 4) != 0) values.Date(2024, 1 + s.c % 12, 17);
    if ((s.c & 8) != 0) values.Real(s.b / 7.0);
    if ((s.c & 16) != 0) values.YesNo(true);
    if ((s.c & 32) != 0) values.String("Hemmelig12", 31);
    Made(AddDataRecord(db, (s.b & 1) != 0 ? kRight : kDown, (s.b & 2) != 0 ? 0 : Definition(s.b),
                       values));
  }

  // A record linking to a record of this file or of another, by position or by a name.
  void Link(const Step& s) {
    DatabaseFile& db = memory_.db;
    db.Datapointer.Load(Record(s.a));
    if (db.Datapointer.NewDown() != 0) return;
    static const std::string kLongName(255, 'l');
    const std::string_view files[] = {fuzz::kViewedName, "lenke.pdb", "", kLongName};
    StoreLink(db, files[s.c % 4], Record(s.b), (s.c & 4) != 0 ? NameOf(s.b) : "");
    Made(db.Datapointer.Current.Pos());
  }

  testing::MemoryDatabase memory_;
  std::vector<int32_t> records_;
  std::vector<int32_t> definitions_;
};

// The damage done to the bytes of a built file.
class Damage {
 public:
  Damage(const Builder& built, std::string bytes) : built_(built), file_(std::move(bytes)) {}

  void Apply(const Step& s) {
    switch (static_cast<StructureStep>(kDamageLink + (s.what - kDamageLink) % 6)) {
      case kDamageLink:
        PokeLink(s);
        break;
      case kDamageBlock:
        PokeBlockLength(s);
        break;
      case kDamageDefinition:
        PokeDefinition(s);
        break;
      case kDamageHeader:
        PokeHeader(s);
        break;
      case kDamageRecord:
        PokeRecord(s);
        break;
      default:
        cut_ = Value(s.c, built_.Record(s.a));
    }
  }

  std::string Result() {
    if (cut_ >= 0 && cut_ < static_cast<int64_t>(file_.size())) file_.resize(cut_);
    return std::move(file_);
  }

 private:
  int32_t size() const { return static_cast<int32_t>(file_.size()); }
  bool Holds(int64_t pos, int64_t n) const { return pos >= 0 && pos + n <= size(); }

  void Put32(int64_t at, uint32_t v) {
    if (Holds(at, 4)) EncodeFixed32(reinterpret_cast<uint8_t*>(file_.data()) + at, v);
  }
  void Put16(int64_t at, uint16_t v) {
    if (Holds(at, 2)) EncodeFixed16(reinterpret_cast<uint8_t*>(file_.data()) + at, v);
  }
  int32_t Get32(int64_t at) const {
    if (!Holds(at, 4)) return 0;
    return static_cast<int32_t>(DecodeFixed32(reinterpret_cast<const uint8_t*>(file_.data()) + at));
  }

  // A link value of kind code % 8 (the LinkValues), naming (or near) the record code >> 3, from
  // the record at self.
  int32_t Value(uint8_t code, int32_t self) const {
    const int32_t other = built_.Record(code >> 3);
    switch (static_cast<LinkValue>(code % 8)) {
      case kToOther:
        return other;  // a cycle, or a link that skips or disagrees
      case kNegative:
        return -std::max(other, 1);
      case kIntoRecord:
        return other + 1 + (code >> 3);
      case kPastEnd:
        return 0x7FFFFF00;
      case kExtreme:
        return (code & 8) != 0 ? INT32_MAX : INT32_MIN;
      case kStraddling:
        return size() - 1 - (code >> 3) * 7;
      case kToSelf:
        return self;
      default:
        return 0;
    }
  }

  // One of the links of a pointer record (or its Pos) set to a value.
  void PokeLink(const Step& s) {
    // Where the LinkFields lie in a pointer record.
    static constexpr int32_t kLinks[] = {8, 12, 16, 20, 32, 40, 44, 52, 68, 100, 4};
    const int32_t pos = built_.Record(s.a);
    Put32(pos + kLinks[s.b % std::size(kLinks)], static_cast<uint32_t>(Value(s.c, pos)));
  }

  // The Length of a record's data block: huge, 0, short, or near the file's size.
  void PokeBlockLength(const Step& s) {
    const int64_t block = Get32(built_.Record(s.a) + 40);
    const uint32_t lengths[] = {0xFFFFFFF0u, 0,
                                s.c % 16u,   static_cast<uint32_t>(size()),
                                0x7FFFFFFFu, static_cast<uint32_t>(Get32(block)) - s.c};
    Put32(block, lengths[s.b % std::size(lengths)]);
  }

  // A definition link to a record that is no definition, or a definition's header damaged.
  void PokeDefinition(const Step& s) {
    const int32_t pos = built_.Record(s.a);
    const int32_t definition = built_.Definition(s.a);
    const int64_t header = Get32(definition + 40);
    switch (s.b % 5) {
      case 0:
        Put32(pos + 52, static_cast<uint32_t>(built_.Record(s.c)));
        break;
      case 1:
        Put16(header + 8, static_cast<uint16_t>(s.c * 257));  // FieldCount
        break;
      case 2:
        Put16(header + 10, s.c % 4);  // Inherits
        break;
      case 3:
        Put32(header + 4, s.c * 0x01010101u);  // ValueLength
        break;
      default:  // a field's StorageLength or FieldType
        Put16(header + 16 + 64 * (s.c % 8) + 2 * (s.c >> 7), static_cast<uint16_t>(s.c * 251));
    }
  }

  // A header record's Length or name length, or its OwnerPos.
  void PokeHeader(const Step& s) {
    const int64_t header = Get32(built_.Record(s.a) + (s.b & 1 ? 100 : 68));
    const uint16_t lengths[] = {0, 0xFFFF, 263, 265, static_cast<uint16_t>(s.c)};
    switch ((s.b >> 1) % 3) {
      case 0:
        Put16(header, lengths[s.c % std::size(lengths)]);
        break;
      case 1:
        if (Holds(header + 8, 1)) file_[header + 8] = static_cast<char>(s.c);
        break;
      default:
        Put32(header + 4, static_cast<uint32_t>(Value(s.c, static_cast<int32_t>(header))));
    }
  }

  // A pointer record's own fields: its Length, its ContentKind or its mark.
  void PokeRecord(const Step& s) {
    static constexpr int32_t kKinds[] = {
        kEmptyKind,     kHeaderKind, kDataKind,      kDefinitionKind,    kKeyValueKind,
        kAltHeaderKind, kLinkKind,   kKvistdataKind, kFirstSupplierKind, -1};
    const int32_t pos = built_.Record(s.a);
    switch (s.b % 3) {
      case 0:
        Put32(pos, (s.c & 1) != 0 ? 0xFFFFFFFFu : s.c);
        break;
      case 1:
        Put32(pos + 64, static_cast<uint32_t>(kKinds[s.c % std::size(kKinds)]));
        break;
      default:
        if (Holds(pos + 104, 1)) file_[pos + 104] = static_cast<char>(s.c);
    }
  }

  const Builder& built_;
  std::string file_;
  int64_t cut_ = -1;
};

std::string BuildAndDamage(const uint8_t* data, size_t size) {
  std::vector<Step> steps;
  for (size_t at = 0; at + kStepBytes <= size && steps.size() < kMaxSteps; at += kStepBytes) {
    steps.push_back({data[at], data[at + 1], data[at + 2], data[at + 3]});
  }
  Builder built;
  for (const Step& s : steps) {
    if (s.what < kDamageLink) built.Build(s);
  }
  Damage damage(built, built.bytes());
  for (const Step& s : steps) {
    if (s.what >= kDamageLink) damage.Apply(s);
  }
  return damage.Result();
}

}  // namespace
}  // namespace lat

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using lat::fuzz::kControlBytes;
  if (size < kControlBytes) return 0;
  const std::string file = lat::BuildAndDamage(data + kControlBytes, size - kControlBytes);
  lat::fuzz::ViewDatabase(data, file);
  return 0;
}

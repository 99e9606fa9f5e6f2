#include "data/file_check.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "data/output_text.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/read_view.h"
#include "latapi/record_codes.h"
#include "latapi/value_walk.h"

namespace lat {
namespace {

// Resolving a definition that is not where its link points scans the whole tree; a file that
// asks for more such searches than this is not searched further.
constexpr int32_t kMaxSearches = 64;

using Link = int32_t (PointerRecord::*)() const;

const char* LinkName(Direction via) {
  return via == kDown ? "Down" : "Right";
}

std::string Quoted(const Text& name) {
  return "«" + Shown(name) + "»";
}

// From the map where it can show the bytes; the engine's read tells what it cannot (a file
// cut under the check).
bool ReadAt(DatabaseFile& db, const ReadView& view, int32_t at, void* bytes, int32_t n) {
  return view.Copy(at, bytes, n) || (db.SeekPos(at) >= 0 && db.ReadBytes(bytes, n) == 0);
}

std::string OutsideText(int64_t size) {
  return "peker utenfor filen (" + std::to_string(size) + " byte)";
}

}  // namespace

std::string HeaderProblem(DatabaseFile& db, int32_t link, int64_t size, const ReadView& view) {
  uint8_t length[4];
  if (link < 0 || int64_t{link} + 4 > size || !ReadAt(db, view, link, length, 4)) {
    return OutsideText(size);
  }
  const uint32_t stored = DecodeFixed32(length);
  if (stored != static_cast<uint32_t>(kHeaderRecordSize)) {
    return "hodeposten har lengde " + std::to_string(stored) + ", ikke 264";
  }
  if (int64_t{link} + kHeaderRecordSize > size) return "hodeposten går forbi slutten av filen";
  return {};
}

std::string BlockProblem(DatabaseFile& db, int32_t link, int64_t size, const ReadView& view) {
  BlockHeader header;
  if (link < 0 || int64_t{link} + kBlockHeaderSize > size ||
      !ReadAt(db, view, link, header.data(), kBlockHeaderSize)) {
    return OutsideText(size);
  }
  const uint32_t length = header.Length();
  if (length < static_cast<uint32_t>(kBlockHeaderSize)) {
    return "datablokken har lengde " + std::to_string(length) + ", under 16";
  }
  if (int64_t{link} + length > size) {
    return "datablokken på " + std::to_string(length) + " byte går forbi slutten av filen";
  }
  return {};
}

namespace {

// What does not add up among the entries of the definition block at link, whose header is
// given: ValueLength against the entries' bytes, Inherits against their parent references.
void EntryProblems(DatabaseFile& db, int32_t link, const ReadView& view,
                   const DefinitionHeader& header, std::optional<Text>* parent,
                   std::vector<std::string>* problems) {
  const int64_t count = header.FieldCount();
  int64_t bytes = 0;
  int64_t references = 0;
  FieldDefinition first;
  FieldDefinition entry;
  for (int64_t i = 0; i < count; ++i) {
    ReadAt(db, view, static_cast<int32_t>(PayloadPos(link) + kFieldDefinitionSize * i),
           entry.data(), kFieldDefinitionSize);
    if (i == 0) first = entry;
    bytes += entry.StorageLength();
    if (entry.FieldType() == kParentReferenceType) ++references;
  }
  if (header.ValueLength() != bytes) {
    problems->push_back("definisjonen har ValueLength " + std::to_string(header.ValueLength()) +
                        ", men feltene har " + std::to_string(bytes) + " byte");
  }
  if (header.Inherits() != (references > 0 ? 1 : 0)) {
    problems->push_back("definisjonen har Inherits " + std::to_string(header.Inherits()) +
                        ", men " + std::to_string(references) + " foreldrereferanser");
  } else if (references > 0 && first.FieldType() != kParentReferenceType) {
    problems->push_back("definisjonen arver, men første felt er ingen foreldrereferanse");
  }
  if (count > 0 && first.FieldType() == kParentReferenceType) *parent = first.FieldName();
}

int64_t LengthForEntries(const DefinitionHeader& header) {
  return kBlockHeaderSize + int64_t{kFieldDefinitionSize} * header.FieldCount();
}

}  // namespace

std::vector<std::string> DefinitionProblems(DatabaseFile& db, int32_t link, const ReadView& view,
                                            std::optional<Text>* parent) {
  std::vector<std::string> problems;
  DefinitionHeader header;
  ReadAt(db, view, link, header.data(), kBlockHeaderSize);
  const int64_t expected = LengthForEntries(header);
  if (header.Length() != expected) {
    problems.push_back("definisjonen har Length " + std::to_string(header.Length()) + ", men " +
                       std::to_string(header.FieldCount()) + " felt gir " +
                       std::to_string(expected));
    return problems;
  }
  EntryProblems(db, link, view, header, parent, &problems);
  return problems;
}

int64_t MendedDefinitionLength(DatabaseFile& db, int32_t link, int64_t size, const ReadView& view,
                               std::optional<Text>* parent) {
  DefinitionHeader header;
  if (link < 0 || int64_t{link} + kBlockHeaderSize > size ||
      !ReadAt(db, view, link, header.data(), kBlockHeaderSize)) {
    return 0;
  }
  const int64_t expected = LengthForEntries(header);
  if (int64_t{link} + expected > size) return 0;
  std::vector<std::string> problems;
  EntryProblems(db, link, view, header, parent, &problems);
  return problems.empty() ? expected : 0;
}

class FileCheck::Impl {
 public:
  Impl(DatabaseFile& db, FileCheck::Report report)
      : db_(db), report_(std::move(report)), size_(db.AppendPos()), view_(db.View()) {}

  bool Start() {
    if (db_.TooLarge()) {
      Report(0, "", 0,
             "filen er på " + std::to_string(db_.FileSize()) +
                 " byte, mer enn formatet tillater (posisjonene er 32-biters); bare de første " +
                 std::to_string(kMaxFileSize) + " byte er sjekket");
    }
    if (size_ < kPointerRecordSize) {
      Report(0, "", 0, "filen er for kort for roten (" + std::to_string(size_) + " byte)");
      return false;
    }
    CheckRoot();
    return true;
  }

  void Visit(const PointerRecord& r, const Arrival& arrival) {
    ++visited_;
    CheckRecord(r, arrival);
  }

  void Finish() {
    if (unsearched_ > 0) {
      Report(0, "", 0,
             std::to_string(unsearched_) + " definisjoner ble ikke lett fram: filen ber om over " +
                 std::to_string(kMaxSearches) + " søk etter navn");
      unsearched_ = 0;
    }
  }

  void Refused(const RefusedLink& link) {
    const char* name = LinkName(link.via);
    if (link.why == Target::kOutsideFile) {
      Report(link.from, name, link.target, Outside());
    } else if (link.why == Target::kNotPointerRecord) {
      Report(link.from, name, link.target, "peker ikke på en pekerpost");
    } else {
      Report(link.from, name, link.target, "fører til en post som alt er nådd (løkke)");
    }
  }

  int64_t problems() const { return problems_; }
  int64_t visited() const { return visited_; }

 private:
  struct Resolution {
    Target target = Target::kPointerRecord;
    bool loaded = false;
    Text name;
    bool found = false;
    int64_t values = 0;  // the bytes of a record's values, when loaded
  };

  void Report(int32_t pos, std::string_view link, int32_t value, const std::string& text) {
    ++problems_;
    std::string line = std::to_string(pos) + ": ";
    if (!link.empty()) line += std::string(link) + ' ' + std::to_string(value) + ": ";
    report_(line + text);
  }

  std::string Outside() const { return OutsideText(size_); }

  // A pointer link the walk does not follow: its target must be a pointer record.
  bool CheckPointerLink(int32_t pos, std::string_view name, int32_t value) {
    return ReportTarget(pos, name, value, ExamineTarget(db_, value, size_, view_));
  }

  bool ReportTarget(int32_t pos, std::string_view name, int32_t value, Target found) {
    if (found == Target::kOutsideFile) Report(pos, name, value, Outside());
    if (found == Target::kNotPointerRecord) Report(pos, name, value, "peker ikke på en pekerpost");
    return found == Target::kPointerRecord;
  }

  // A link of r that the walk did not arrive by: the record it leads to must link back.
  void CheckLinkBack(const PointerRecord& r, std::string_view name, int32_t value, Link opposite,
                     std::string_view opposite_name) {
    if (value == 0 || !CheckPointerLink(r.Pos(), name, value)) return;
    const int32_t back = (db_.Datapointer.Current.*opposite)();
    if (back == r.Pos()) return;
    Report(r.Pos(), name, value,
           std::to_string(value) + " har " + std::string(opposite_name) + " " +
               std::to_string(back) + ", ikke " + std::to_string(r.Pos()));
  }

  void CheckRoot() {
    db_.Datapointer.Load(0);
    const PointerRecord root = db_.Datapointer.Current;
    if (root.Length() != static_cast<uint32_t>(kPointerRecordSize) || root.Pos() != 0) {
      Report(0, "", 0,
             "roten er ikke en pekerpost (Length " + std::to_string(root.Length()) + ", Pos " +
                 std::to_string(root.Pos()) + ")");
    } else if (!root.HasMagic()) {
      Report(0, "", 0,
             "roten mangler kjennetegnet " + std::string(kPointerMagic) +
                 "; filen leses, men skrives aldri");
    }
    ++visited_;
    // No link leads to the root, so a link back to it reads 0.
    CheckLinkBack(root, "Up", root.Up(), &PointerRecord::Down, "Down");
    CheckLinkBack(root, "Left", root.Left(), &PointerRecord::Right, "Right");
    CheckLinkBack(root, "Right", root.Right(), &PointerRecord::Left, "Left");
    CheckContents(root);
  }

  void CheckRecord(const PointerRecord& r, const Arrival& arrival) {
    const bool below = arrival.via == kDown;
    const int32_t back = below ? r.Up() : r.Left();
    if (back != arrival.from) {
      Report(arrival.from, LinkName(arrival.via), r.Pos(),
             std::to_string(r.Pos()) + " har " + (below ? "Up " : "Left ") + std::to_string(back) +
                 ", ikke " + std::to_string(arrival.from));
    }
    if (below) {
      CheckLinkBack(r, "Left", r.Left(), &PointerRecord::Right, "Right");
    } else {
      CheckLinkBack(r, "Up", r.Up(), &PointerRecord::Down, "Down");
    }
    CheckContents(r);
  }

  // Everything of r but its place in the grid.
  void CheckContents(const PointerRecord& r) {
    if (r.HeaderLink() != 0) CheckHeader(r.Pos(), "HeaderLink", r.HeaderLink());
    if (r.AltHeaderLink() != 0) CheckHeader(r.Pos(), "AltHeaderLink", r.AltHeaderLink());
    if (r.PrefixLink() != 0) CheckBlock(r.Pos(), "PrefixLink", r.PrefixLink());
    int64_t in_block = -1;  // the bytes of values of a sound data block
    if (r.DataLink() != 0 && r.ContentKind() == kKeyValueKind) {
      CheckHeader(r.Pos(), "DataLink", r.DataLink());  // the value is a second header record
    } else if (r.DataLink() != 0 && CheckBlock(r.Pos(), "DataLink", r.DataLink(), &in_block) &&
               r.ContentKind() == kDefinitionKind) {
      CheckDefinition(r);
    }
    if (r.SourceLink() != 0) CheckPointerLink(r.Pos(), "SourceLink", r.SourceLink());
    if (r.DefinitionLink() == 0) return;
    // The values past the block's end would be the next record's bytes: they show as nothing.
    const int64_t values = CheckDefinitionLink(r);
    if (in_block >= 0 && values > in_block) {
      Report(r.Pos(), "DataLink", r.DataLink(),
             std::string(kValuesPastBlock) + ": den har " + std::to_string(in_block) +
                 " byte verdier, definisjonen " + std::to_string(values));
    }
  }

  // From the map where it can show the bytes; the engine's read tells what it cannot (a file
  // cut under the check).
  bool Read(int32_t at, void* bytes, int32_t n) { return ReadAt(db_, view_, at, bytes, n); }

  void CheckHeader(int32_t pos, std::string_view name, int32_t link) {
    if (const std::string why = HeaderProblem(db_, link, size_, view_); !why.empty()) {
      Report(pos, name, link, why);
    }
  }

  // A block that lies whole inside the file; *values then the bytes of values it holds.
  bool CheckBlock(int32_t pos, std::string_view name, int32_t link, int64_t* values = nullptr) {
    if (const std::string why = BlockProblem(db_, link, size_, view_); !why.empty()) {
      Report(pos, name, link, why);
      return false;
    }
    BlockHeader header;
    Read(link, header.data(), kBlockHeaderSize);
    if (values != nullptr) *values = ValuesInBlock(header.Length());
    return true;
  }

  // The counts of a definition block, which lies whole inside the file.
  void CheckDefinition(const PointerRecord& r) {
    std::optional<Text> parent;
    for (const std::string& text : DefinitionProblems(db_, r.DataLink(), view_, &parent)) {
      Report(r.Pos(), "DataLink", r.DataLink(), text);
    }
    if (parent) CheckParent(r.Pos(), *parent);
  }

  void CheckParent(int32_t pos, const Text& parent) {
    auto known = parents_.find(parent);
    if (known == parents_.end()) {
      if (!MaySearch()) return;
      known = parents_.emplace(parent, FindDefinition(db_, parent).Length() != 0).first;
    }
    if (!known->second) Report(pos, "", 0, kParentNotFound + Quoted(parent) + " finnes ikke");
  }

  bool MaySearch() {
    if (searches_ < kMaxSearches) {
      ++searches_;
      return true;
    }
    ++unsearched_;
    return false;
  }

  // The file does not change under the check: each DefinitionLink is examined and resolved
  // once, however many records carry it. The bytes of values the definition gives a record;
  // -1 when it cannot be loaded.
  int64_t CheckDefinitionLink(const PointerRecord& r) {
    const int32_t link = r.DefinitionLink();
    if (link == sound_link_) return sound_values_;  // the records of a list mostly share one
    auto known = definitions_.find(link);
    if (known == definitions_.end()) {
      Resolution outcome;
      outcome.target = ExamineTarget(db_, link, size_, view_);
      if (outcome.target == Target::kPointerRecord) {
        if (NeedsSearch(db_.Datapointer.Current) && !MaySearch()) return -1;
        db_.Datapointer.Current = r;
        outcome = Resolve();
      }
      known = definitions_.emplace(link, outcome).first;
    }
    const Resolution& outcome = known->second;
    if (outcome.target == Target::kPointerRecord && outcome.loaded) {
      sound_link_ = link;
      sound_values_ = outcome.values;
    }
    if (!ReportTarget(r.Pos(), "DefinitionLink", link, outcome.target)) return -1;
    if (outcome.loaded) return outcome.values;
    Report(r.Pos(), "DefinitionLink", link,
           "definisjonen " + Quoted(outcome.name) +
               (outcome.found ? " kan ikke lastes (arven går i ring eller har over 255 felt)"
                              : " finnes ikke"));
    return -1;
  }

  // Whether loading the definition that d names searches the tree: it does unless d is the
  // definition itself and inherits nothing.
  bool NeedsSearch(const PointerRecord& d) {
    if (d.DataLink() <= 0 || (d.ContentKind() & kDefinitionKindBit) == 0) {
      return true;
    }
    DefinitionHeader header;
    return !Read(d.DataLink(), header.data(), kBlockHeaderSize) || header.Inherits() == 1;
  }

  // Loads the definition of the cursor's record as the viewer does.
  Resolution Resolve() {
    Resolution outcome;
    const PointerRecord record = db_.Datapointer.Current;
    LoadDefinitionOfCurrent(db_);
    outcome.loaded = db_.DefinitionBuffer.DefinitionsLoaded;
    if (outcome.loaded) outcome.values = static_cast<int64_t>(LayoutOfLoaded(db_).length());
    db_.Datapointer.Load(record.DefinitionLink());
    outcome.name = db_.Datapointer.ReadHeader();
    if (!outcome.loaded) outcome.found = FindDefinition(db_, outcome.name).Length() != 0;
    return outcome;
  }

  DatabaseFile& db_;
  FileCheck::Report report_;
  int64_t size_;
  ReadView view_;
  int64_t problems_ = 0;
  int64_t visited_ = 0;
  int32_t searches_ = 0;
  int64_t unsearched_ = 0;
  std::unordered_map<int32_t, Resolution> definitions_;
  int32_t sound_link_ = 0;  // the last DefinitionLink found whole: nothing to report of it
  int64_t sound_values_ = 0;
  std::unordered_map<Text, bool> parents_;
};

FileCheck::FileCheck(DatabaseFile& db, Report report)
    : impl_(std::make_unique<Impl>(db, std::move(report))) {}
FileCheck::~FileCheck() = default;

bool FileCheck::Start() {
  return impl_->Start();
}
void FileCheck::Refused(const RefusedLink& link) {
  impl_->Refused(link);
}
void FileCheck::Visit(const PointerRecord& record, const Arrival& arrival) {
  impl_->Visit(record, arrival);
}
void FileCheck::Finish() {
  impl_->Finish();
}
int64_t FileCheck::problems() const {
  return impl_->problems();
}
int64_t FileCheck::visited() const {
  return impl_->visited();
}

std::string UnreachedSummary(int64_t unreached) {
  if (unreached == 0) return {};
  return std::to_string(unreached) +
         (unreached == 1 ? " pekerpost nås ikke" : " pekerposter nås ikke") +
         " gjennom lenkene fra roten; lattisan recover FIL UT henter dem fram.";
}

std::string CheckSummary(int64_t visited, int64_t problems) {
  std::string text =
      "Sjekket " + std::to_string(visited) + (visited == 1 ? " post: " : " poster: ");
  if (problems == 0) return text + "ingen problemer funnet.";
  return text + std::to_string(problems) + (problems == 1 ? " problem" : " problemer") + " funnet.";
}

}  // namespace lat

// Turning the bytes of a record into text: field values, summaries and captions.
#ifndef LAT_LATAPI_VALUES_H_
#define LAT_LATAPI_VALUES_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "latapi/definitions.h"
#include "latapi/records.h"

namespace lat {

class DatabaseFile;

constexpr size_t kValueBufferSize = 4096;
using ValueBytes = std::array<uint8_t, kValueBufferSize>;

// The program-wide buffer that receives the value bytes of the field read last, followed by
// zeros. Taking it for writing makes the next ReadFieldValue clear all of it; HeldValue only
// reads it, so that the next read clears only the bytes the last one wrote.
ValueBytes& ValueBuffer();
const ValueBytes& HeldValue();

enum class FormatStyle { kRow, kSummary };

// The user table keeps its passwords in the clear; nothing shown may give them away.
constexpr std::string_view kUserTableDefinition = "Database Bruker";
constexpr std::string_view kPasswordField = "Passord";

// The text of one value, at most 255 characters. `definition` is the name of the loaded
// definition (some of its fields are never shown in the clear). *added tells whether a summary
// takes the value; in the summary style the text is empty when it does not.
Text FormatFieldValue(const FieldDefinition& entry, const ValueBytes& value, FormatStyle style,
                      std::string_view definition = {}, bool* added = nullptr);
// The row text of FormatFieldValue appended to *out; returns whether a summary takes it.
bool AppendFieldValue(const FieldDefinition& entry, const ValueBytes& value,
                      std::string_view definition, Text* out);
// FormatFieldValue of ValueBuffer for an entry of db's loaded definition.
Text FormatShownValue(const DatabaseFile& db, const FieldDefinition& entry, FormatStyle style,
                      bool* added = nullptr);

// -1 when nothing is loaded; else reads Fields[index].StorageLength bytes at the current
// file position into ValueBuffer and returns 0. A value too long for the buffer is consumed
// whole and leaves the buffer zero.
int32_t ReadFieldValue(DatabaseFile& db, uint16_t index);

// Positions the file at the current record's values (DataLink + 16) and returns how many
// entries a walk visits: the entry count modulo 256; 0, without positioning, when nothing is
// loaded.
int32_t StartValueWalk(DatabaseFile& db);

// The values of the current record for a walk over its entries in order: read from the file
// in one piece when they all lie inside it, else each by ReadFieldValue. After each value,
// ValueBuffer, BytesDone and LastError are what ReadFieldValue would leave.
class ValueWalk {
 public:
  // StartValueWalk, then the one read of all the values when it can be made.
  explicit ValueWalk(DatabaseFile& db);
  ValueWalk(const ValueWalk&) = delete;
  ValueWalk& operator=(const ValueWalk&) = delete;

  // The entries to visit, as StartValueWalk counts them.
  int32_t count() const { return count_; }
  // The entries of the loaded definition.
  const std::vector<FieldDefinition>& entries() const;
  // ReadFieldValue of entry index: the entries with a FieldType, in order.
  void Read(uint16_t index);

 private:
  static constexpr size_t kHeldSize = 2 * kValueBufferSize;

  DatabaseFile& db_;
  int32_t count_ = 0;
  bool held_ = false;
  size_t next_ = 0;
  std::array<uint8_t, kHeldSize> bytes_;
};

// Walks the current record's values in definition order and calls visit(entry) for each entry
// that is neither a ParentReference nor Hidden, with ValueBuffer holding its value. References
// consume no bytes; hidden entries consume theirs. Nothing is allocated. visit must leave db's
// definition and file position alone.
template <typename Visit>
void WalkShownValues(DatabaseFile& db, Visit&& visit) {
  ValueWalk values(db);
  const std::vector<FieldDefinition>& fields = values.entries();
  // The entries GetField gives, without a copy of each: past the loaded ones there is none.
  const auto count = std::min(static_cast<size_t>(values.count()), fields.size());
  for (size_t i = 0; i < count; ++i) {
    const FieldDefinition& entry = fields[i];
    if (entry.FieldType() == 0) continue;
    values.Read(static_cast<uint16_t>(i));
    if (entry.Hidden() == 0) visit(entry);
  }
}

// The summary of a record whose definition could not be loaded.
constexpr std::string_view kSummaryNotLoaded = "** DEFINISJON-DATA IKKE HENTET **";

// The one-line summary of the current record's values, joined by ", ", with its definition
// loaded already: appended to *out, at most 255 characters.
void AppendLoadedSummary(DatabaseFile& db, Text* out);
// The one-line summary of the current record's values; loads its definition.
Text RecordSummary(DatabaseFile& db);
// The caption of the current record, chosen by its ContentKind.
Text RecordCaption(DatabaseFile& db);
// The caption of a link to another database (ContentKind 640).
Text LinkCaption(DatabaseFile& db);

}  // namespace lat

#endif  // LAT_LATAPI_VALUES_H_

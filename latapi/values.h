// Turning the bytes of a record into text: field values, summaries and captions.
#ifndef LAT_LATAPI_VALUES_H_
#define LAT_LATAPI_VALUES_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "latapi/definitions.h"
#include "latapi/records.h"
#include "latapi/value_walk.h"

namespace lat {

class DatabaseFile;

enum class FormatStyle { kRow, kSummary };

// The text of one value, at most 255 characters. `definition` is the name of the definition the
// entry comes from, an ancestor's for an inherited one (some of its fields are never shown in
// the clear). *added tells whether a summary
// takes the value; in the summary style the text is empty when it does not.
Text FormatFieldValue(const FieldDefinition& entry, const ValueBytes& value, FormatStyle style,
                      std::string_view definition = {}, bool* added = nullptr);
// The row text of FormatFieldValue appended to *out; returns whether a summary takes it.
bool AppendFieldValue(const FieldDefinition& entry, const ValueBytes& value,
                      std::string_view definition, Text* out);
// The row text of a value of ShownType, from bytes as ValueWalk::View gives them, written at
// `at`, which has room for 255 characters; returns the end. *taken tells whether a summary
// takes it.
char* WriteValueText(uint16_t type, const FieldDefinition& entry, const uint8_t* value, char* at,
                     bool* taken);
// The same appended to *out; returns whether a summary takes it.
bool AppendValueText(uint16_t type, const FieldDefinition& entry, const uint8_t* value, Text* out);
// FormatFieldValue of ValueBuffer for a value of the layout of the loaded definition, as
// WalkShownValues visits it.
Text FormatShownValue(const FieldDefinition& entry, const ValueLayout::Value& value,
                      FormatStyle style, bool* added = nullptr);

// The summary of a record whose definition could not be loaded.
constexpr std::string_view kSummaryNotLoaded = "** DEFINISJON-DATA IKKE HENTET **";

// The one-line summary of the current record's values, joined by ", ", with its definition
// loaded already: appended to *out, at most 255 characters.
void AppendLoadedSummary(DatabaseFile& db, Text* out);
// The same with the layout of the loaded definition worked out already.
void AppendLoadedSummary(DatabaseFile& db, const ValueLayout& layout, Text* out);
// The same from values held in memory as ValueWalk::held gives them, with the entries of the
// definition the layout was made of and the bytes of values the record's block holds (as
// VisitHeldValues takes them); needs no database file.
void AppendHeldSummary(const ValueLayout& layout, const std::vector<FieldDefinition>& fields,
                       const uint8_t* held, Text* out,
                       int64_t in_block = std::numeric_limits<int64_t>::max());
// The one-line summary of the current record's values; loads its definition.
Text RecordSummary(DatabaseFile& db);
// The caption of the current record, chosen by its ContentKind.
Text RecordCaption(DatabaseFile& db);
// The caption of a link to another database (ContentKind 640).
Text LinkCaption(DatabaseFile& db);

}  // namespace lat

#endif  // LAT_LATAPI_VALUES_H_

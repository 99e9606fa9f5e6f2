// Turning the bytes of a record into text: field values, summaries and captions.
#ifndef LAT_LATAPI_VALUES_H_
#define LAT_LATAPI_VALUES_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "latapi/records.h"

namespace lat {

class DatabaseFile;

constexpr size_t kValueBufferSize = 4096;
using ValueBytes = std::array<uint8_t, kValueBufferSize>;

// The program-wide buffer that receives the value bytes of the field read last.
ValueBytes& ValueBuffer();

enum class FormatStyle { kRow, kSummary };

// The text of one value, at most 255 characters. `definition` is the name of the loaded
// definition (some of its fields are never shown in the clear). In the summary style,
// *added tells whether the summary takes the text.
Text FormatFieldValue(const FieldDefinition& entry, const ValueBytes& value, FormatStyle style,
                      std::string_view definition = {}, bool* added = nullptr);

// -1 when nothing is loaded; else reads Fields[index].StorageLength bytes at the current
// file position into ValueBuffer and returns 0.
int32_t ReadFieldValue(DatabaseFile& db, uint16_t index);

Text RecordSummary(DatabaseFile& db);
Text RecordCaption(DatabaseFile& db);
Text LinkCaption(DatabaseFile& db);

}  // namespace lat

#endif  // LAT_LATAPI_VALUES_H_

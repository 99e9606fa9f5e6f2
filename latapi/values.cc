#include "latapi/values.h"

#include <algorithm>

#include "latapi/database_file.h"
#include "latapi/number_text.h"

namespace lat {
namespace {

constexpr std::string_view kSeparator = ", ";

// Key and value: the value is the name of a second header record, found at DataLink.
Text PairCaption(Datapointer& cursor) {
  const Text key = cursor.ReadHeader();
  const int32_t own = cursor.Current.HeaderLink();
  cursor.Current.SetHeaderLink(cursor.Current.DataLink());
  const Text value = cursor.ReadHeader();
  cursor.Current.SetHeaderLink(own);
  return Cut(key + "=" + value, kMaxValueText);
}

Text LinkTarget(const DatabaseLink& link) {
  switch (link.LinkFlags() & 127) {
    case 0:
      return Dec(link.TargetPos());
    case 1:
      return link.SearchText();
    default:
      return "?";
  }
}

}  // namespace

ValueBytes& ValueBuffer() {
  static ValueBytes buffer{};
  return buffer;
}

Text FormatShownValue(const DatabaseFile& db, const FieldDefinition& entry, FormatStyle style,
                      bool* added) {
  return FormatFieldValue(entry, ValueBuffer(), style, db.DefinitionBuffer.DefinitionName, added);
}

int32_t ReadFieldValue(DatabaseFile& db, uint16_t index) {
  ValueBytes& value = ValueBuffer();
  value.fill(0);
  const DefinitionBuffer& buffer = db.DefinitionBuffer;
  if (!buffer.DefinitionsLoaded || index >= buffer.Fields.size()) return -1;
  const int32_t length = buffer.Fields[index].StorageLength();
  // An oversized value is read piece by piece so that the next field stays aligned.
  for (int32_t left = length; left > 0; left -= static_cast<int32_t>(kValueBufferSize)) {
    db.ReadBytes(value.data(), std::min(left, static_cast<int32_t>(kValueBufferSize)));
  }
  if (length > static_cast<int32_t>(kValueBufferSize)) value.fill(0);
  return 0;
}

int32_t StartValueWalk(DatabaseFile& db) {
  const DefinitionBuffer& buffer = db.DefinitionBuffer;
  if (!buffer.DefinitionsLoaded) return 0;
  db.SeekPos(PayloadPos(db.Datapointer.Current.DataLink()));
  return (buffer.OwnFieldCount + buffer.InheritedFieldCount) % 256;
}

Text RecordSummary(DatabaseFile& db) {
  if (LoadDefinitionOfCurrent(db) == -1 || !db.DefinitionBuffer.DefinitionsLoaded) {
    return "** DEFINISJON-DATA IKKE HENTET **";
  }
  Text text;
  std::string_view separator;
  WalkShownValues(db, [&](const FieldDefinition& entry) {
    bool added = false;
    const Text value = FormatShownValue(db, entry, FormatStyle::kSummary, &added);
    if (added) text = Cut(text.append(separator).append(value), kMaxValueText);
    separator = kSeparator;
  });
  return text;
}

Text RecordCaption(DatabaseFile& db) {
  Datapointer& cursor = db.Datapointer;
  const int32_t kind = cursor.Current.ContentKind();
  switch (kind) {
    case 1:
    case 4:
    case 16:
    case 129:
    case 257:
      return cursor.ReadHeader();
    case 2:
    case 10:
      return cursor.Current.HeaderLink() > 0 ? cursor.ReadHeader() : RecordSummary(db);
    case 32:
      return Cut("INDEX: " + cursor.ReadHeader(), kMaxValueText);
    case 64:
      return PairCaption(cursor);
    case 512:
    case 513:
      return cursor.ReadAltHeader();
    case 640:
      return LinkCaption(db);
    case 2048:
      return "Korvella Kvistdata";
    default:
      break;
  }
  if (kind >= 4096 && kind <= 4608) return W("Data fra ekstern leverandør");
  return {};
}

Text LinkCaption(DatabaseFile& db) {
  Datapointer& cursor = db.Datapointer;
  if (cursor.Current.HeaderLink() > 0) return cursor.ReadHeader();
  DatabaseLink link;
  ReadData(db, link.data(), static_cast<int32_t>(link.size()));
  const Text mark = (link.LinkFlags() & 128) != 0 ? "[AUTOMATISK] " : "";
  return Cut(mark + link.LinkFile() + " : " + LinkTarget(link), kMaxValueText);
}

}  // namespace lat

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

Text FormatShownValue(const FieldDefinition& entry, const ValueLayout::Value& value,
                      FormatStyle style, bool* added) {
  Text text;
  const bool taken = AppendValueText(value.type, entry, HeldValue().data(), &text);
  if (added != nullptr) *added = taken;
  if (style == FormatStyle::kSummary && !taken) return {};
  return text;
}

void AppendLoadedSummary(DatabaseFile& db, Text* out) {
  AppendLoadedSummary(db, LayoutOfLoaded(db), out);
}

void AppendLoadedSummary(DatabaseFile& db, const ValueLayout& layout, Text* out) {
  // A string[255], built in place: room for a full text, a separator and one more value.
  char text[2 * kMaxValueText + kSeparator.size()];
  char* const full = text + kMaxValueText;
  char* at = text;
  bool first = true;  // every value after the first has a separator, even after one not taken
  VisitShownValues(
      db, layout,
      [&](const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes) {
        if (at == full) return;  // whatever follows is cut off
        char* const mark = at;
        if (!first) at = std::copy(kSeparator.begin(), kSeparator.end(), at);
        first = false;
        bool taken = false;
        at = WriteValueText(value.type, entry, bytes, at, &taken);
        at = taken ? std::min(at, full) : mark;
      });
  out->append(text, at);
}

Text RecordSummary(DatabaseFile& db) {
  if (LoadDefinitionOfCurrent(db) == -1 || !db.DefinitionBuffer.DefinitionsLoaded) {
    return Text(kSummaryNotLoaded);
  }
  Text text;
  AppendLoadedSummary(db, &text);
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

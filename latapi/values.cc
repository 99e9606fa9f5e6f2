#include "latapi/values.h"

#include <algorithm>

#include "latapi/database_file.h"
#include "latapi/number_text.h"
#include "latapi/record_codes.h"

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

// A summary, a string[255] built in place: room for a full text, a separator and one more
// value.
class SummaryText {
 public:
  void Add(const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes) {
    if (at_ == full_) return;  // whatever follows is cut off
    char* const mark = at_;
    if (!first_) at_ = std::copy(kSeparator.begin(), kSeparator.end(), at_);
    first_ = false;  // every value after the first has a separator, even after one not taken
    bool taken = false;
    at_ = WriteValueText(value.type, entry, bytes, at_, &taken);
    at_ = taken ? std::min(at_, full_) : mark;
  }
  void AppendTo(Text* out) const { out->append(text_, static_cast<size_t>(at_ - text_)); }

 private:
  char text_[2 * kMaxValueText + kSeparator.size()];
  char* const full_ = text_ + kMaxValueText;
  char* at_ = text_;
  bool first_ = true;
};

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
  SummaryText summary;
  VisitShownValues(db, layout,
                   [&](const FieldDefinition& entry, const ValueLayout::Value& value,
                       const uint8_t* bytes) { summary.Add(entry, value, bytes); });
  summary.AppendTo(out);
}

void AppendHeldSummary(const ValueLayout& layout, const std::vector<FieldDefinition>& fields,
                       const uint8_t* held, Text* out, int64_t in_block) {
  SummaryText summary;
  VisitHeldValues(
      layout, fields, held,
      [&](const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes) {
        summary.Add(entry, value, bytes);
      },
      in_block);
  summary.AppendTo(out);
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
    case kHeaderKind:
    case kDefinitionKind:
    case kHeaderKind16:
    case kHeaderKind129:
    case kHeaderKind257:
      return cursor.ReadHeader();
    case kDataKind:
    case kDataKind10:
      return cursor.Current.HeaderLink() > 0 ? cursor.ReadHeader() : RecordSummary(db);
    case kIndexKind:
      return Cut("INDEX: " + cursor.ReadHeader(), kMaxValueText);
    case kKeyValueKind:
      return PairCaption(cursor);
    case kAltHeaderKind:
    case kAltHeaderKind513:
      return cursor.ReadAltHeader();
    case kLinkKind:
      return LinkCaption(db);
    case kKvistdataKind:
      return "Korvella Kvistdata";
    default:
      break;
  }
  if (IsSupplierKind(kind)) return W("Data fra ekstern leverandør");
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

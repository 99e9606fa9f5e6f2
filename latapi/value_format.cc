// FormatFieldValue: the display text of one value by its FieldType. Needs no database file.
#include <algorithm>

#include "common/felles.h"
#include "latapi/coding.h"
#include "latapi/number_text.h"
#include "latapi/values.h"

namespace lat {
namespace {

constexpr uint16_t kMaskedType = 28;
constexpr std::string_view kMask = "********";

// A string[StorageLength - 1]: a length byte above the capacity (a damaged file) reads as the
// capacity.
Text StoredString(const FieldDefinition& entry, const ValueBytes& value) {
  const size_t capacity = entry.StorageLength() > 0 ? entry.StorageLength() - 1u : 0u;
  const size_t length = std::min<size_t>(value[0], capacity);
  return Text(reinterpret_cast<const char*>(&value[1]), length);
}

bool IsPassword(const FieldDefinition& entry, std::string_view definition) {
  return definition == kUserTableDefinition && entry.FieldName() == kPasswordField;
}

Text DateText(const ValueBytes& value) {
  Text text = ShortDateText(DecodeDouble(value.data()));
  return text.empty() ? "?" : text;
}

// The text by type; *added: whether a summary takes it.
Text TypedText(uint16_t type, const FieldDefinition& entry, const ValueBytes& value, bool* added) {
  *added = true;
  if (type >= 1 && type <= 6) return Dec(static_cast<int32_t>(DecodeFixed32(value.data())));
  if (type == 7 || type == 8) {
    return FixedPointText(DecodeBinary64(value.data()), entry.Decimals(), entry.Width());
  }
  if (type == 9) {
    return FixedPointText(DecodeExtended(value.data()), entry.Decimals(), entry.Width());
  }
  if (type == 32) return value[0] != 0 ? "Ja" : "Nei";
  if (type == 40) return PackedDateText(DecodeFixed32(value.data()));
  if (type == 43) return DateText(value);
  *added = value[0] != 0;  // the string types: only a non-empty stored text
  if ((type >= 16 && type <= 27) || type == 29 || type == 30) return StoredString(entry, value);
  if (type == kMaskedType) return Text(kMask);
  if (type == 31) return OemToWindows(StoredString(entry, value));
  // 36 refers to memory of the program that wrote it: nothing in the file to show.
  *added = type == 36 && DecodeFixed32(value.data()) != 0;
  return {};
}

}  // namespace

Text FormatFieldValue(const FieldDefinition& entry, const ValueBytes& value, FormatStyle style,
                      std::string_view definition, bool* added) {
  bool taken = false;
  Text text;
  const uint16_t type = entry.FieldType();
  // A value longer than ValueBuffer was never held; type 0 is no field at all.
  if (entry.StorageLength() <= kValueBufferSize && type != 0) {
    text = TypedText(IsPassword(entry, definition) ? kMaskedType : type, entry, value, &taken);
  }
  if (added != nullptr) *added = taken;
  if (style == FormatStyle::kSummary && !taken) return {};
  return Cut(text, kMaxValueText);
}

}  // namespace lat

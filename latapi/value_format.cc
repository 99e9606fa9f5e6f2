// FormatFieldValue: the display text of one value by its FieldType. Needs no database file.
// Texts are appended in place: a table formats millions of values.
#include <algorithm>
#include <charconv>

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
std::string_view StoredString(const FieldDefinition& entry, const ValueBytes& value) {
  const size_t capacity = entry.StorageLength() > 0 ? entry.StorageLength() - 1u : 0u;
  const size_t length = std::min<size_t>(value[0], capacity);
  return {reinterpret_cast<const char*>(&value[1]), length};
}

bool IsPassword(const FieldDefinition& entry, std::string_view definition) {
  return definition == kUserTableDefinition && entry.FieldName() == kPasswordField;
}

// Writes number at `at` with leading zeros to at least `digits` digits; returns the end. `at`
// has room for 12 characters.
char* WriteNumber(int32_t number, int digits, char* at) {
  char* end = std::to_chars(at, at + 12, number).ptr;
  const auto zeros = static_cast<int>(digits - (end - at));
  if (zeros <= 0) return end;
  std::copy_backward(at, end, end + zeros);
  std::fill_n(at, zeros, '0');
  return end + zeros;
}

// ShortDateText's "dd.mm.yyyy", "?" for a value it cannot show; in one piece.
void AppendDate(const ValueBytes& value, Text* out) {
  const std::optional<CivilTime> date = DecodeDateTime(DecodeDouble(value.data()));
  if (!date) {
    out->push_back('?');
    return;
  }
  char text[32];
  char* end = WriteNumber(date->day, 2, text);
  *end++ = '.';
  end = WriteNumber(date->month, 2, end);
  *end++ = '.';
  end = WriteNumber(date->year, 4, end);
  out->append(text, end);
}

// The text by type; returns whether a summary takes it.
bool AppendTyped(uint16_t type, const FieldDefinition& entry, const ValueBytes& value, Text* out) {
  if (type >= 1 && type <= 6) {
    char text[16];
    out->append(text, WriteNumber(static_cast<int32_t>(DecodeFixed32(value.data())), 0, text));
  } else if (type == 7 || type == 8) {
    AppendFixedPointText(DecodeBinary64(value.data()), entry.Decimals(), entry.Width(), out);
  } else if (type == 9) {
    AppendFixedPointText(DecodeExtended(value.data()), entry.Decimals(), entry.Width(), out);
  } else if (type == 32) {
    out->append(value[0] != 0 ? "Ja" : "Nei");
  } else if (type == 40) {
    out->append(PackedDateText(DecodeFixed32(value.data())));
  } else if (type == 43) {
    AppendDate(value, out);
  } else if ((type >= 16 && type <= 27) || type == 29 || type == 30) {
    out->append(StoredString(entry, value));
  } else if (type == kMaskedType) {
    out->append(kMask);
  } else if (type == 31) {
    out->append(OemToWindows(StoredString(entry, value)));
  } else {
    // 36 refers to memory of the program that wrote it: nothing in the file to show.
    return type == 36 && DecodeFixed32(value.data()) != 0;
  }
  // The string types count only with a non-empty stored text.
  return (type >= 16 && type <= 31) ? value[0] != 0 : true;
}

}  // namespace

bool AppendFieldValue(const FieldDefinition& entry, const ValueBytes& value,
                      std::string_view definition, Text* out) {
  const uint16_t type = entry.FieldType();
  // A value longer than ValueBuffer was never held; type 0 is no field at all.
  if (entry.StorageLength() > kValueBufferSize || type == 0) return false;
  const size_t start = out->size();
  const bool taken =
      AppendTyped(IsPassword(entry, definition) ? kMaskedType : type, entry, value, out);
  if (out->size() > start + kMaxValueText) out->resize(start + kMaxValueText);
  return taken;
}

Text FormatFieldValue(const FieldDefinition& entry, const ValueBytes& value, FormatStyle style,
                      std::string_view definition, bool* added) {
  Text text;
  const bool taken = AppendFieldValue(entry, value, definition, &text);
  if (added != nullptr) *added = taken;
  if (style == FormatStyle::kSummary && !taken) return {};
  return text;
}

}  // namespace lat

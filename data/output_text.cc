#include "data/output_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/text.h"

namespace lat {
namespace {

// ASCII that comes out of ToUtf8 unchanged: no byte of 0x7F and above, none below 0x20 for a
// terminal. Eight bytes at a time, since every line of a long output passes here.
bool IsPlain(std::string_view text, bool for_terminal) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = 0x8080808080808080u;
  const uint64_t low = for_terminal ? 0x20 * kOnes : 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    // A byte of 0x80 and above has its top bit, 0x7F gets it by adding one, and a byte below
    // `low` by taking low away (a carry or borrow only follows a byte found already).
    if (((word | (word + kOnes) | ((word - low) & ~word)) & kHigh) != 0) return false;
  }
  const auto low_byte = static_cast<unsigned char>(low);
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= low_byte && byte < 0x7F;
  });
}

}  // namespace

std::string Shown(std::string_view text) {
  return ToUtf8(text, true);
}

void AppendUtf8(std::string_view text, bool for_terminal, std::string* out) {
  if (IsPlain(text, for_terminal)) {
    out->append(text);
  } else {
    out->append(ToUtf8(text, for_terminal));
  }
}

void ConvertToUtf8(std::string* text, bool for_terminal, size_t from) {
  const std::string_view tail = std::string_view(*text).substr(from);
  if (!IsPlain(tail, for_terminal)) text->replace(from, Text::npos, ToUtf8(tail, for_terminal));
}

char* ConvertToUtf8(char* at, char* end, bool for_terminal) {
  const std::string_view text(at, static_cast<size_t>(end - at));
  if (IsPlain(text, for_terminal)) return end;
  const std::string converted = ToUtf8(text, for_terminal);
  return std::copy(converted.begin(), converted.end(), at);
}

}  // namespace lat

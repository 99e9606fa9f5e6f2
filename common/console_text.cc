#include "common/console_text.h"

namespace lat {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

void ConsoleText::Append(char32_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
  if (c < 0x10000) {
    wide_ += static_cast<char16_t>(c);
    return;
  }
  c -= 0x10000;
  wide_ += static_cast<char16_t>(0xD800 + (c >> 10));
  wide_ += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

void ConsoleText::Take(unsigned char byte) {
  if (missing_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      partial_ = (partial_ << 6) | (byte & 0x3F);
      if (--missing_ == 0)
        Append(partial_ < smallest_ || partial_ > 0x10FFFF ? kReplacement : partial_);
      return;
    }
    missing_ = 0;
    Append(kReplacement);  // cut short; the byte begins something else
  }
  if (byte < 0x80) return Append(byte);
  int length = 0;
  if ((byte & 0xE0) == 0xC0) length = 2;
  if ((byte & 0xF0) == 0xE0) length = 3;
  if ((byte & 0xF8) == 0xF0) length = 4;
  if (length == 0) return Append(kReplacement);
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  smallest_ = kSmallest[length];
  partial_ = byte & (0x7F >> length);
  missing_ = length - 1;
}

bool ConsoleText::Send() {
  if (wide_.empty()) return true;
  const bool sent = writer_(wide_);
  wide_.clear();
  return sent;
}

ConsoleText::int_type ConsoleText::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return sync() == 0 ? 0 : ch;
  Take(static_cast<unsigned char>(ch));
  return Send() ? ch : traits_type::eof();
}

std::streamsize ConsoleText::xsputn(const char* s, std::streamsize n) {
  for (std::streamsize i = 0; i < n; ++i) Take(static_cast<unsigned char>(s[i]));
  return Send() ? n : 0;
}

int ConsoleText::sync() {
  return Send() ? 0 : -1;
}

}  // namespace lat

#include "common/text.h"

#include <array>

namespace lat {
namespace {

// Unicode code points of the bytes 0x80 to 0x9F; 0 marks the five undefined bytes.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char ToCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == c && c != 0) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

Text Cut(std::string_view s, size_t n) { return Text(s.substr(0, n)); }

Text W(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c = b;
    size_t len = 1;
    if (b >= 0xF0) {
      len = 4;
      c = b & 0x07;
    } else if (b >= 0xE0) {
      len = 3;
      c = b & 0x0F;
    } else if (b >= 0xC0) {
      len = 2;
      c = b & 0x1F;
    }
    if (i + len > utf8.size()) {
      out += '?';
      break;
    }
    for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += ToCp1252(c);
    i += len;
  }
  return out;
}

std::string ToUtf8(std::string_view cp1252, bool for_terminal) {
  std::string out;
  out.reserve(cp1252.size());
  for (char ch : cp1252) {
    auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b < 0xA0) {
      char32_t c = kHigh[b - 0x80];
      if (c == 0) {
        if (for_terminal) {
          out += '?';
        } else {
          AppendUtf8(out, b);
        }
      } else {
        AppendUtf8(out, c);
      }
    } else if (for_terminal && (b < 0x20 || b == 0x7F)) {
      out += '?';
    } else {
      AppendUtf8(out, b);
    }
  }
  return out;
}

Text UpperCase(std::string_view cp1252) {
  Text out(cp1252);
  for (char& ch : out) {
    auto b = static_cast<unsigned char>(ch);
    if (b >= 'a' && b <= 'z') {
      b -= 0x20;
    } else if (b >= 0xE0 && b <= 0xFE && b != 0xF7) {
      b -= 0x20;
    } else if (b == 0x9A || b == 0x9C || b == 0x9E) {
      b -= 0x10;
    } else if (b == 0xFF) {
      b = 0x9F;
    }
    ch = static_cast<char>(b);
  }
  return out;
}

Text Dec(int64_t value) { return std::to_string(value); }

}  // namespace lat

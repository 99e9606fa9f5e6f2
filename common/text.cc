#include "common/text.h"

#include <array>
#include <map>
#include <mutex>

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

// A byte of UTF-8 that starts no valid sequence: a stray or missing continuation byte, an
// overlong form, a surrogate or a code point past U+10FFFF.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The code point of the sequence at s[*i], *i moved past it; an invalid byte is kNotUtf8 and
// only that byte is taken, so that the next one is read afresh.
char32_t NextCodePoint(std::string_view s, size_t* i) {
  const auto b = static_cast<unsigned char>(s[*i]);
  size_t len = 1;
  char32_t c = b;
  char32_t least = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, c = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, c = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, c = b & 0x07, least = 0x10000;
  } else if (b >= 0x80) {
    ++*i;
    return kNotUtf8;
  }
  if (*i + len > s.size()) len = 0;
  for (size_t k = 1; k < len; ++k) {
    const auto next = static_cast<unsigned char>(s[*i + k]);
    if ((next & 0xC0) != 0x80) len = 0;
    c = (c << 6) | (next & 0x3F);
  }
  if (len == 0 || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++*i;
    return kNotUtf8;
  }
  *i += len;
  return c;
}

char ToCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  // The five undefined bytes came out of ToUtf8 as the C1 controls of the same number.
  if (c < 0xA0 && kHigh[c - 0x80] == 0) return static_cast<char>(c);
  for (size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == c && c != 0) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// The Windows-1252 text of utf8 appended to *out; false when a character was lost to '?'.
bool AppendCp1252(std::string_view utf8, Text* out) {
  bool whole = true;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, &i);
    const char ch = ToCp1252(c);
    whole = whole && (ch != '?' || c == '?');
    *out += ch;
  }
  return whole;
}

// The platform's bytes of the texts FromPlatform could not convert whole, by their system text.
// Bounded, as a run may meet many such names; past the bound a new one is not kept (it shows
// as before, but does not open).
class PlatformBytes {
 public:
  static PlatformBytes& Instance() {
    static PlatformBytes instance;
    return instance;
  }

  void Keep(std::string_view text, std::string_view bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (of_.size() < kMaxKept) of_.insert_or_assign(Text(text), std::string(bytes));
  }

  // The platform's text of the longest kept text that text begins with, and its length.
  bool Longest(std::string_view text, std::string* bytes, size_t* length) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool found = false;
    for (const auto& [kept, original] : of_) {
      if (text.starts_with(kept) && (!found || kept.size() > *length)) {
        *bytes = original;
        *length = kept.size();
        found = true;
      }
    }
    return found;
  }

 private:
  static constexpr size_t kMaxKept = 4096;

  std::mutex mutex_;
  std::map<Text, std::string, std::less<>> of_;
};

bool IsAscii(std::string_view s) {
  for (char ch : s) {
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  }
  return true;
}

}  // namespace

Text Cut(std::string_view s, size_t n) {
  return Text(s.substr(0, n));
}

Text W(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  AppendCp1252(utf8, &out);
  return out;
}

// On Windows the platform layer hands the system UTF-16 itself (common/wide_text.h), and the
// command line reaches main as Windows-1252 already (ProgramArguments): nothing to convert.
Text FromPlatform(std::string_view utf8) {
#ifdef _WIN32
  return Text(utf8);
#endif
  if (IsAscii(utf8)) return Text(utf8);
  Text out;
  out.reserve(utf8.size());
  bool whole = true;
  size_t from = 0;
  // Part by part, so that a path made from a folder of such a name finds its bytes too.
  for (size_t slash = utf8.find('/'); from < utf8.size(); slash = utf8.find('/', from)) {
    const size_t end = slash == std::string_view::npos ? utf8.size() : slash + 1;
    whole = AppendCp1252(utf8.substr(from, end - from), &out) && whole;
    from = end;
    if (!whole) PlatformBytes::Instance().Keep(out, utf8.substr(0, end));
  }
  return out;
}

std::string ToPlatform(std::string_view cp1252) {
#ifdef _WIN32
  return std::string(cp1252);
#endif
  std::string bytes;
  size_t length = 0;
  if (cp1252.find('?') != std::string_view::npos &&
      PlatformBytes::Instance().Longest(cp1252, &bytes, &length)) {
    return bytes + ToUtf8(cp1252.substr(length));
  }
  return ToUtf8(cp1252);
}

std::string ToUtf8(std::string_view cp1252, bool for_terminal) {
  std::string out;
  out.reserve(cp1252.size());
  AppendToUtf8(cp1252, for_terminal, &out);
  return out;
}

void AppendToUtf8(std::string_view cp1252, bool for_terminal, std::string* to) {
  std::string& out = *to;
  // Runs of bytes that are the same in UTF-8 are copied whole: most text is one such run.
  const auto same = [for_terminal](unsigned char b) {
    return b < 0x80 && (!for_terminal || (b >= 0x20 && b != 0x7F));
  };
  for (size_t i = 0; i < cp1252.size(); ++i) {
    const size_t start = i;
    while (i < cp1252.size() && same(static_cast<unsigned char>(cp1252[i]))) ++i;
    out.append(cp1252.data() + start, i - start);
    if (i == cp1252.size()) break;
    auto b = static_cast<unsigned char>(cp1252[i]);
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

Text Dec(int64_t value) {
  return std::to_string(value);
}

}  // namespace lat

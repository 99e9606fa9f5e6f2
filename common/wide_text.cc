#include "common/wide_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace lat {
namespace {

// The bytes without a character of their own; ToUtf8 gives them their C1 control.
bool IsUndefined(char32_t c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

void AppendCp1252(Text& out, char32_t c) {
  if (IsUndefined(c)) {
    out += static_cast<char>(c);
    return;
  }
  std::string utf8;
  if (c < 0x80) {
    utf8 += static_cast<char>(c);
  } else if (c < 0x800) {
    utf8 += static_cast<char>(0xC0 | (c >> 6));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (c >> 12));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += '?';  // beyond the Basic Multilingual Plane: never in Windows-1252
    return;
  }
  out += W(utf8);
}

}  // namespace

std::wstring WideText(std::string_view cp1252) {
  const std::string utf8 = ToUtf8(cp1252);
  std::wstring out;
  out.reserve(cp1252.size());
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c = b;
    size_t len = 1;
    if (b >= 0xE0) {
      c = b & 0x0F;
      len = 3;
    } else if (b >= 0xC0) {
      c = b & 0x1F;
      len = 2;
    }
    for (size_t k = 1; k < len && i + k < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out += static_cast<wchar_t>(c);  // every Windows-1252 character lies in one UTF-16 unit
    i += len;
  }
  return out;
}

Text FromWide(std::wstring_view utf16) {
  Text out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = static_cast<char32_t>(utf16[i]) & 0xFFFF;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size()) {
      const char32_t low = static_cast<char32_t>(utf16[i + 1]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        ++i;
        c = 0x10000;  // a pair: outside the plane
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = '?';
    AppendCp1252(out, c);
  }
  return out;
}

#ifdef _WIN32
std::wstring WideOfUtf8(std::string_view utf8) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8OfWide(std::wstring_view utf16) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}
#endif

}  // namespace lat

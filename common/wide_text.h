// Text for the wide-character interfaces of Windows. The system's texts are Windows-1252; the
// operating system takes and gives UTF-16.
#ifndef LAT_COMMON_WIDE_TEXT_H_
#define LAT_COMMON_WIDE_TEXT_H_

#include <string>
#include <string_view>

#include "common/text.h"

namespace lat {

// UTF-16 of Windows-1252 text. The five undefined bytes become the C1 controls of the same
// number, so that every name comes back as it went.
std::wstring WideText(std::string_view cp1252);

// Windows-1252 of UTF-16 text. A character Windows-1252 cannot hold, and a lone surrogate,
// becomes '?'; the C1 controls of the five undefined bytes become those bytes again.
Text FromWide(std::wstring_view utf16);

#ifdef _WIN32
// UTF-16 of UTF-8 and back, for what the system or SQLite takes as UTF-8 (typed text, the
// clipboard, SQLite's file names). A byte of no character becomes U+FFFD.
std::wstring WideOfUtf8(std::string_view utf8);
std::string Utf8OfWide(std::wstring_view utf16);
#endif

}  // namespace lat

#endif  // LAT_COMMON_WIDE_TEXT_H_

// Text of the system. Every text is held as Windows-1252 bytes in a std::string; conversion
// to UTF-8 happens only where text leaves for a screen or a terminal.
#ifndef LAT_COMMON_TEXT_H_
#define LAT_COMMON_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lat {

using Text = std::string;

// The first n bytes of s: a string[n] is cut, never rejected.
Text Cut(std::string_view s, size_t n);

// Windows-1252 text of a UTF-8 string (the system's Norwegian literals are written in UTF-8 in
// the source). A character Windows-1252 cannot hold becomes '?'.
Text W(std::string_view utf8);

// UTF-8 of Windows-1252 text. With for_terminal, control bytes (0x00-0x1F, 0x7F) and the five
// undefined bytes (0x81 0x8D 0x8F 0x90 0x9D) come out as '?'; otherwise the undefined bytes
// map to the C1 controls of the same number, so that nothing is lost.
std::string ToUtf8(std::string_view cp1252, bool for_terminal = false);
// The same appended to *out: a caller printing many lines keeps one buffer for all of them.
void AppendToUtf8(std::string_view cp1252, bool for_terminal, std::string* out);

// The system's text of a text of the platform (UTF-8: the command line, the environment,
// account and host names, file names and paths). A character Windows-1252 cannot hold, and a
// byte that is not UTF-8, becomes '?'. The platform's bytes of such a text are kept, for the
// whole text and for each of its parts up to a "/", so that ToPlatform gives them back and a
// file whose name holds such a character still opens.
Text FromPlatform(std::string_view utf8);
// The platform's text (UTF-8) of a text of the system, for the operating system. A text that
// begins with one FromPlatform could not convert whole gets the platform's bytes of that part
// back (the longest part that matches).
std::string ToPlatform(std::string_view cp1252);

// Upper case by the Windows-1252 rules, so that æ, ø and å become Æ, Ø and Å.
Text UpperCase(std::string_view cp1252);

// Decimal text of a number, as the log lines and captions write it.
Text Dec(int64_t value);

}  // namespace lat

#endif  // LAT_COMMON_TEXT_H_

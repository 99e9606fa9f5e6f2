// The database's text (Windows-1252) as it leaves the program: UTF-8, with control bytes as '?'
// where a terminal shows it.
#ifndef LAT_DATA_OUTPUT_TEXT_H_
#define LAT_DATA_OUTPUT_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace lat {

// Text of the database (Windows-1252) for a terminal, a file or a pipe: UTF-8 with control
// bytes as '?'.
std::string Shown(std::string_view text);
// Appends Shown(text), or with for_terminal false the UTF-8 of every byte (ToUtf8), to *out
// without a copy for the plain ASCII that most texts are.
void AppendUtf8(std::string_view text, bool for_terminal, std::string* out);
// text[from, end), Windows-1252, turned into what AppendUtf8 appends, in place.
void ConvertToUtf8(std::string* text, bool for_terminal, size_t from = 0);
// The same for the text [at, end), which has room for three bytes a byte; returns its end.
char* ConvertToUtf8(char* at, char* end, bool for_terminal);

}  // namespace lat

#endif  // LAT_DATA_OUTPUT_TEXT_H_

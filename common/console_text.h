// What the programs write to a Windows console. A console shows the bytes of a program through
// its code page, and even under UTF-8 it garbles the letters past ASCII; it shows UTF-16 given
// to it as such. Redirected to a file or a pipe, the output keeps its bytes.
#ifndef LAT_COMMON_CONSOLE_TEXT_H_
#define LAT_COMMON_CONSOLE_TEXT_H_

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace lat {

// Passes UTF-8 on as UTF-16 to a writer, a character split between two writes taken whole.
// A byte that is no part of a well-formed character becomes U+FFFD.
class ConsoleText : public std::streambuf {
 public:
  // False: the console took nothing, the stream fails.
  using Writer = std::function<bool(std::u16string_view)>;
  explicit ConsoleText(Writer writer) : writer_(std::move(writer)) {}

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void Take(unsigned char byte);
  void Append(char32_t c);
  bool Send();

  Writer writer_;
  std::u16string wide_;
  char32_t partial_ = 0;   // the bits of the character begun
  int missing_ = 0;        // its continuation bytes still to come
  char32_t smallest_ = 0;  // the least value of its length: a longer form is malformed
};

// stdout (1) or stderr (2) as the program should write to it: where the handle is a console of
// Windows, a ConsoleText writing to it, made once and kept; else bytes, as it is.
std::streambuf* ConsoleOr(std::streambuf* bytes, int descriptor);

}  // namespace lat

#endif  // LAT_COMMON_CONSOLE_TEXT_H_

// What the programs write to a terminal. A terminal takes some bytes as commands: ESC starts a
// sequence that may set the window title, clear the screen or answer back into the input, and
// a C1 control does the same on its own. Names and texts from a database, a file name or a
// settings file reach the terminal as text only, whoever wrote the message.
#ifndef LAT_COMMON_TERMINAL_H_
#define LAT_COMMON_TERMINAL_H_

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace lat {

// Passes UTF-8 on to another stream buffer with every control character but the line end, the
// tab and a carriage return right before a line end (CSV's "\r\n") shown as '?', and so every
// byte that is no part of a well-formed UTF-8 character. A character split between two writes
// is taken whole.
class TerminalText : public std::streambuf {
 public:
  explicit TerminalText(std::streambuf* sink) : sink_(sink) {}

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool Put(std::string_view bytes);
  // Writes at out[*used] what the held bytes and the next byte come to: at most 4 bytes (a held
  // character made whole).
  void Take(unsigned char byte, char* out, size_t* used);
  // Passes bytes[0, *size) on; *size becomes 0.
  bool Send(const char* bytes, size_t* size);

  std::streambuf* sink_;
  // The start of a character, or a carriage return, that the next byte decides; length_ is the
  // length of that character (1 for the carriage return).
  char held_[4] = {};
  size_t held_size_ = 0;
  size_t length_ = 0;
};

// Puts TerminalText before stderr always (a message names files and records), and before
// stdout when it is a terminal; output to a file or a pipe keeps its bytes. Once a process.
void GuardTerminalOutput();
// Stderr past the guard, for the program's own control of the terminal (the progress line's
// carriage returns): std::cerr until GuardTerminalOutput.
std::ostream& UnguardedErr();

}  // namespace lat

#endif  // LAT_COMMON_TERMINAL_H_

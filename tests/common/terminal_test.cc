// What reaches a terminal through the guard: text as it was, every control as '?'.
#include "common/terminal.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace lat {
namespace {

// The text after the guard, written in the pieces given.
std::string Guarded(const std::vector<std::string>& pieces) {
  std::ostringstream sink;
  TerminalText guard(sink.rdbuf());
  std::ostream out(&guard);
  for (const std::string& piece : pieces) out << piece;
  out.flush();
  return sink.str();
}

TEST(TerminalTextTest, ControlsAndMalformedBytesBecomeQuestionMarks) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string shown;
  } cases[] = {
      {"title", {"x\x1b]0;owned\x07y"}, "x?]0;owned?y"},
      {"clear screen", {"a\x1b[2Jb"}, "a?[2Jb"},
      {"lines, tabs and CSV line ends", {"a\tb\r\nc\n"}, "a\tb\r\nc\n"},
      {"a carriage return alone", {"ok\rno", "\r"}, "ok?no"},
      {"carriage return, then the line end in the next write", {"a\r", "\n"}, "a\r\n"},
      {"DEL and NUL", {std::string("a\x7f\0b", 4)}, "a??b"},
      {"letters of UTF-8",
       {"bl\xc3\xa5"
        "b\xc3\xa6r \xe2\x82\xac \xf0\x9f\x98\x80"},
       "bl\xc3\xa5"
       "b\xc3\xa6r \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a letter split between writes",
       {"\xc3", "\xa5", "\xe2\x82", "\xac"},
       "\xc3\xa5\xe2\x82\xac"},
      {"C1 control as UTF-8 (CSI)",
       {"a\xc2\x9b"
        "2Jb"},
       "a?2Jb"},
      {"a lone C1 byte",
       {"a\x9b"
        "2J"},
       "a?2J"},
      {"a character cut short",
       {"\xc3"
        "a\xe2\x82"
        "b"},
       "?a?b"},
      {"overlong and surrogate", {"\xc0\xaf\xe0\x80\xaf\xed\xa0\x80"}, "????"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Guarded(c.pieces), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace lat

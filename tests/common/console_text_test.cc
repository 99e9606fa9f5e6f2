// Output to a Windows console: UTF-8 in, UTF-16 out, however the writes cut it.
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "common/console_text.h"

namespace lat {
namespace {

struct Case {
  std::vector<std::string> writes;
  std::u16string shown;
};

TEST(ConsoleTextTest, GivesTheConsoleUtf16OfWholeCharacters) {
  const Case cases[] = {
      {{"Kari \xC3\x86r\xC3\xB8 \xC3\xA5s\n"}, u"Kari \u00C6r\u00F8 \u00E5s\n"},
      {{"\xC3", "\xB8", "l \xE2\x82", "\xAC"}, u"\u00F8l \u20AC"},  // split between writes
      {{"\xF0\x9F\x98", "\x80"}, u"\U0001F600"},                    // beyond 16 bits: a pair
      {{"a\x80"
        "b\xFF"},
       u"a\uFFFDb\uFFFD"},  // no lead byte
      {{"\xC3"
        "a"},
       u"\uFFFDa"},                                 // cut short
      {{"\xC0\xAF\xED\xA0\x80"}, u"\uFFFD\uFFFD"},  // an overlong form, a surrogate
      {{"\t\r\n"}, u"\t\r\n"},
  };
  for (const Case& c : cases) {
    std::u16string shown;
    ConsoleText console([&](std::u16string_view text) {
      shown += text;
      return true;
    });
    std::ostream out(&console);
    for (const std::string& write : c.writes) out << write;
    out.flush();
    EXPECT_EQ(shown, c.shown) << c.writes.front();
  }
}

TEST(ConsoleTextTest, AConsoleThatTakesNothingFailsTheStream) {
  ConsoleText console([](std::u16string_view) { return false; });
  std::ostream out(&console);
  out << "x" << std::flush;
  EXPECT_FALSE(out);
}

}  // namespace
}  // namespace lat

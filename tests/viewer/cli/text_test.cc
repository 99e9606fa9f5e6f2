#include <gtest/gtest.h>

#include <string>

#include "viewer/cli/command_line.h"

namespace lat {
namespace {

// Every byte that ToUtf8 changes, at every place of a text longer than a word, and the ASCII
// at the edges that it keeps.
TEST(AppendUtf8, AgreesWithToUtf8AnywhereInTheText) {
  const std::string plain = "Stasjon 12, 0.50 ~ !";
  const char bytes[] = {'\x00', '\x01', '\x1F', ' ', '~', '\x7F', '\x80', '\x9D', '\xE5', '\xFF'};
  for (const bool terminal : {true, false}) {
    for (const char byte : bytes) {
      for (size_t at = 0; at < plain.size(); ++at) {
        std::string text = plain;
        text[at] = byte;
        SCOPED_TRACE(::testing::Message() << "byte " << int(byte) << " at " << at);
        std::string appended = "> ";
        AppendUtf8(text, terminal, &appended);
        EXPECT_EQ(appended, "> " + ToUtf8(text, terminal));
        std::string converted = "> " + text;
        ConvertToUtf8(&converted, terminal, 2);
        EXPECT_EQ(converted, appended);
      }
    }
  }
}

}  // namespace
}  // namespace lat

// The descriptions of the subcommands against what is written or made of them elsewhere: the
// usage lines, lattisan's manual page, README's command list and the bash completion. A command
// or an option missing in one of them, or one they name that lattisan does not have, fails here.
#include "viewer/cli/commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "viewer/cli/completion.h"

namespace lat {
namespace {

using ::testing::HasSubstr;

std::string Read(const std::string& relative) {
  std::ifstream in(std::string(LAT_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first group of every match of pattern in text.
std::set<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::set<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it) {
    found.insert((*it)[1]);
  }
  return found;
}

// The text after the first `begin`, up to the next `end` (or to its end).
std::string Between(const std::string& text, const std::string& begin, const std::string& end) {
  size_t from = text.find(begin);
  if (from == std::string::npos) return {};
  from += begin.size();
  const size_t to = text.find(end, from);
  return text.substr(from, to == std::string::npos ? to : to - from);
}

std::string ManEscaped(std::string_view option) {
  std::string escaped;
  for (char c : option) c == '-' ? escaped += "\\-" : escaped += c;
  return escaped;
}

std::set<std::string> Names() {
  std::set<std::string> names;
  for (const Subcommand& command : Subcommands()) names.emplace(command.spec->name);
  return names;
}

TEST(SubcommandsTest, UsageLineNamesTheCommandAndEveryOption) {
  for (const Subcommand& command : Subcommands()) {
    const CommandSpec& spec = *command.spec;
    SCOPED_TRACE(spec.name);
    EXPECT_EQ(spec.usage.substr(0, kProgramPrefix.size() + spec.name.size() + 1),
              std::string(kProgramPrefix) + std::string(spec.name) + " ");
    EXPECT_FALSE(spec.summary.empty());
    EXPECT_EQ(FindSubcommand(spec.name), &command);
    for (const auto* list : {&spec.options, &spec.flags}) {
      for (std::string_view option : *list) EXPECT_THAT(spec.usage, HasSubstr(option));
    }
  }
  EXPECT_EQ(FindSubcommand("help"), nullptr);
}

TEST(SubcommandsTest, ManualPageReadmeAndCompletionNameEachCommandAndItsOptions) {
  const std::string man = Read("packaging/lattisan.1");
  const std::string readme = Read("README.md");
  const std::string completion = BashCompletion();

  EXPECT_EQ(Matches(man, R"(\.B lattisan\n\.B (\w+)\n)"), Names());
  EXPECT_EQ(Matches(man, R"(\n\.TP\n\\fB(\w+)\\fR)"), Names());
  EXPECT_EQ(Matches(readme, R"(\n    lattisan (\w+) +FILE)"), Names());
  const std::string listed = Between(completion, "local commands=\"", "\"\n");
  EXPECT_EQ(Matches(listed + " ", R"(\b(\w+) )"), Names());
  std::string cases;  // "check | info" and the like, each name with a space after it
  for (const std::string& names : Matches(completion, R"(\n    ([\w| ]+)\) options=)")) {
    cases += names + " ";
  }
  EXPECT_EQ(Matches(cases, R"(\b(\w+) )"), Names());

  for (const Subcommand& command : Subcommands()) {
    const std::string name(command.spec->name);
    SCOPED_TRACE(name);
    const std::string synopsis = Between(man, ".B lattisan\n.B " + name + "\n", "\n.br");
    const std::string entry = Between(man, "\n.TP\n\\fB" + name + "\\fR", "\n.TP\n\\fB");
    const std::string line = Between(readme, "\n    lattisan " + name + " ", "\n");
    const std::string options = Between(completion, "\n    " + name + ") options=", "\n") +
                                Between(completion, "| " + name + ") options=", "\n");
    for (const auto* list : {&command.spec->options, &command.spec->flags}) {
      for (std::string_view option : *list) {
        SCOPED_TRACE(std::string(option));
        EXPECT_THAT(synopsis, HasSubstr(ManEscaped(option)));
        EXPECT_THAT(entry, HasSubstr(ManEscaped(option)));
        EXPECT_THAT(line, HasSubstr(std::string(option)));
        EXPECT_THAT(options, HasSubstr(std::string(option)));
      }
    }
  }
}

TEST(SubcommandsTest, CompletionOffersEachOptionsValues) {
  const std::string completion = BashCompletion();
  for (const Subcommand& command : Subcommands()) {
    const CommandSpec& spec = *command.spec;
    for (size_t i = 0; i < spec.values.size(); ++i) {
      const std::string option(spec.options[i]);
      const std::string answer = Between(completion, "\n    " + option + ")\n", ";;");
      SCOPED_TRACE(option);
      if (spec.values[i].file) {
        EXPECT_THAT(answer, HasSubstr("_filedir"));
      }
      std::string words;
      for (std::string_view word : spec.values[i].words) {
        words += (words.empty() ? "" : " ") + std::string(word);
      }
      if (!words.empty()) {
        EXPECT_EQ(Between(answer, "-W \"", "\""), words);
      }
    }
  }
  // The runtime environment's switches take a value that the next argument is, never FIL.
  EXPECT_THAT(completion, HasSubstr("--user | -ip) ((i++)) ;;"));
}

TEST(SubcommandsTest, MainHelpHoldsEachUsageWithItsSummary) {
  const std::string help = MainHelp();
  for (const Subcommand& command : Subcommands()) {
    const CommandSpec& spec = *command.spec;
    const std::string usage(spec.usage.substr(kProgramPrefix.size()));
    const std::string summary_help = SummaryHelp(spec);
    // The summary's lines follow the usage line, each indented.
    const std::string shown = "  " + usage + summary_help.substr(summary_help.find('\n'));
    EXPECT_THAT(help, HasSubstr(shown)) << spec.name;
  }
}

}  // namespace
}  // namespace lat

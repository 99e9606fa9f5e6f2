// lattisan's data commands run as a user runs them, on the demo databases.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/viewer/viewer_util.h"

namespace lat {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

using testing::Outcome;
using testing::ReadFile;

class CliProgramsTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run("make-demo", "").status, 0);
    demo_ = ReadFile(folder_.path() / "demo.pdb");
  }

  std::string demo_;
};

TEST_F(CliProgramsTest, TheDemoIsWholeAndItsDataComesOut) {
  const Outcome check = Run("lattisan", "check demo.pdb");
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_THAT(check.out, StartsWith("Sjekket "));
  EXPECT_THAT(check.out, HasSubstr(" poster: ingen problemer funnet.\n"));
  EXPECT_EQ(check.err, "");  // no progress line: stderr is no terminal

  const Outcome tree = Run("lattisan", "tree demo.pdb --depth 0");
  EXPECT_EQ(tree.status, 0);
  EXPECT_THAT(tree.out, HasSubstr(" 1 System\n"));
  EXPECT_THAT(tree.out, HasSubstr(" 1 Data\n"));

  const Outcome info = Run("lattisan", "info demo.pdb");
  EXPECT_EQ(info.status, 0);
  EXPECT_THAT(info.out, StartsWith("Versjon:\n  Korvella Lattisan 1.7.1 10.01.2011\n"));

  ASSERT_EQ(Run("lattisan", "export demo.pdb --format json --output data.json").status, 0);
  const nlohmann::json rows = nlohmann::json::parse(ReadFile(folder_.path() / "data.json"));
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(rows[0].contains("pos"));
  EXPECT_EQ(ReadFile(folder_.path() / "demo.pdb"), demo_);
}

TEST_F(CliProgramsTest, HelpForEachCommand) {
  const Outcome all = Run("lattisan", "--help");
  EXPECT_EQ(all.status, 0);
  for (const char* usage : {"  tree FIL [POS] [--depth N]\n", "  check FIL\n", "  info FIL\n",
                            "  convert FIL UT [--force]\n",
                            "  export FIL [POS] [--format csv|json] [--output FIL]\n"}) {
    EXPECT_THAT(all.out, HasSubstr(usage));
  }
  const Outcome show = Run("lattisan", "show --help");
  EXPECT_EQ(show.status, 0);
  EXPECT_THAT(show.out, StartsWith("Bruk: lattisan show FIL [POS]"));
  EXPECT_THAT(show.out, HasSubstr("--click"));
  EXPECT_THAT(show.out, ::testing::Not(HasSubstr("tree FIL")));

  const Outcome check = Run("lattisan", "check --help");
  EXPECT_EQ(check.status, 0);
  EXPECT_THAT(check.out, StartsWith("Bruk: lattisan check FIL\n\n"));
}

}  // namespace
}  // namespace lat

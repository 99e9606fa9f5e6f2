#include "viewer/cli/tree.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "common/text.h"
#include "data/ordered_work.h"
#include "data/progress.h"
#include "latapi/database_file.h"
#include "latapi/open.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

using testing::ErrorCase;
using testing::Field;
using testing::Values;

// shop.pdb: "System" with its "Version" line, the definition "Vare", and "Data" holding
// "Varer" (two typed records below it), "Tom" (linked to a record that is no definition) and
// "Lenke" to another file.
class TreeTest : public testing::CommandTest<TreeCommand> {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, "shop.pdb"));
    made_ = testing::BuildTree(
        db, "System\n  Version\n    Lattisan 1.0\nDefinitions\nData\n  Varer\n  Tom\n  Lenke\n");
    vare_ = testing::AddDefinition(
        db, "Vare",
        {Field("Nr", testing::kInteger, 4, 5), Field("Navn", testing::kString, 21, 12),
         Field("Pris", testing::kReal, 8, 9, 2)});
    db.Datapointer.Load(Pos("Varer"));
    first_ =
        testing::AddData(db, kRight, vare_, Values().Integer(1).String(W("Øl"), 21).Real(24.5));
    second_ = testing::AddData(db, kDown, vare_, Values().Integer(2).String("Te", 21).Real(-3));
    testing::SetLinks(db, Pos("Tom"), Pos("Definitions"), 0);
    testing::MakeLink(db, Pos("Lenke"), "gone.pdb", 0);
  }

  // The record made for a name of the outline.
  int32_t Pos(std::string_view name) const {
    static constexpr std::string_view kNames[] = {
        "System", "Version", "Lattisan 1.0", "Definitions", "Data", "Varer", "Tom", "Lenke"};
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (kNames[i] == name) return made_[i];
    }
    return -1;
  }
  std::string P(std::string_view name) const { return std::to_string(Pos(name)); }

  // The lines of the records below "Data".
  std::string DataLines(const std::string& indent) const {
    return indent + P("Varer") + " 1 Varer\n" +                                //
           indent + "  " + std::to_string(first_) + " 2 1, Øl,    24.50\n" +   //
           indent + "  " + std::to_string(second_) + " 2 2, Te,    -3.00\n" +  //
           indent + P("Tom") + " 1 ** DEFINISJON-DATA IKKE HENTET **\n" +      //
           indent + P("Lenke") + " 640 Lenke\n";
  }

  std::vector<int32_t> made_;
  int32_t vare_ = 0;
  int32_t first_ = 0;
  int32_t second_ = 0;
};

TEST_F(TreeTest, TheWholeTreeInScanOrder) {
  const std::string before = fs_.Contents("shop.pdb");
  EXPECT_EQ(Run({"shop.pdb"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), P("System") + " 1 System\n" +                           //
                            "  " + P("Version") + " 1 Version\n" +              //
                            "    " + P("Lattisan 1.0") + " 1 Lattisan 1.0\n" +  //
                            P("Definitions") + " 1 Definitions\n" +             //
                            std::to_string(vare_) + " 4 Vare\n" +               //
                            P("Data") + " 1 Data\n" + DataLines("  "));
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(fs_.Contents("shop.pdb"), before);
}

TEST_F(TreeTest, BelowARecordAndToADepth) {
  EXPECT_EQ(Run({"shop.pdb", P("Data")}), kExitOk);
  EXPECT_EQ(out_.str(), DataLines(""));

  EXPECT_EQ(Run({"shop.pdb", "--depth", "0"}), kExitOk);
  EXPECT_EQ(out_.str(), P("System") + " 1 System\n" + P("Definitions") + " 1 Definitions\n" +
                            std::to_string(vare_) + " 4 Vare\n" + P("Data") + " 1 Data\n");

  EXPECT_EQ(Run({"shop.pdb", P("System"), "--depth", "0"}), kExitOk);
  EXPECT_EQ(out_.str(), P("Version") + " 1 Version\n");

  EXPECT_EQ(Run({"shop.pdb", P("Tom")}), kExitOk);  // no sub-list: nothing below
  EXPECT_EQ(out_.str(), "");
}

TEST_F(TreeTest, ADamagedFileEndsWithWhatCouldBeRead) {
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachExistingDatabase(db, "shop.pdb"));
  db.Datapointer.Load(second_);
  db.Datapointer.Current.SetDown(first_);  // the list runs in a ring
  db.Datapointer.Save();
  db.Datapointer.Load(Pos("Tom"));
  db.Datapointer.Current.SetDown(1 << 30);  // past the end
  db.Datapointer.Save();

  EXPECT_EQ(Run({"shop.pdb", P("Data")}), kExitDamaged);
  EXPECT_EQ(out_.str(), P("Varer") + " 1 Varer\n" +                                    //
                            "  " + std::to_string(first_) + " 2 1, Øl,    24.50\n" +   //
                            "  " + std::to_string(second_) + " 2 2, Te,    -3.00\n" +  //
                            P("Tom") + " 1 ** DEFINISJON-DATA IKKE HENTET **\n");
  EXPECT_EQ(err_.str(),
            "lattisan tree: 2 lenker kunne ikke følges; treet er ikke helt (se lattisan check)\n");
}

class TreeErrorTest : public TreeTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(TreeErrorTest, ExitsWithAShortMessage) {
  ExpectShortMessage(GetParam());
}

#define USAGE "\nBruk: lattisan tree FIL [POS] [--depth N]\n"

INSTANTIATE_TEST_SUITE_P(
    Errors, TreeErrorTest,
    ::testing::Values(
        ErrorCase{"NoFile", {"--depth", "2"}, kExitUsage, "lattisan tree: FIL mangler" USAGE},
        ErrorCase{"DepthNotANumber",
                  {"shop.pdb", "--depth", "x"},
                  kExitUsage,
                  "lattisan tree: --depth er ikke et heltall >= 0" USAGE},
        ErrorCase{"NegativeDepth",
                  {"shop.pdb", "--depth", "-1"},
                  kExitUsage,
                  "lattisan tree: --depth er ikke et heltall >= 0" USAGE},
        ErrorCase{"DepthWithoutValue",
                  {"shop.pdb", "--depth"},
                  kExitUsage,
                  "lattisan tree: --depth mangler verdi" USAGE},
        ErrorCase{"TooMany",
                  {"shop.pdb", "0", "1"},
                  kExitUsage,
                  "lattisan tree: for mange argumenter: 1" USAGE},
        ErrorCase{"UnknownOption",
                  {"shop.pdb", "--format", "csv"},
                  kExitUsage,
                  "lattisan tree: ukjent valg: --format" USAGE},
        ErrorCase{"MissingFile",
                  {"missing.pdb"},
                  kExitCannotOpen,
                  "Kan ikke åpne databasen missing.pdb: Filen fins ikke\n"}),
    testing::ErrorCaseName);

TEST_F(TreeTest, APositionMustHoldAPointerRecord) {
  const std::string size = std::to_string(fs_.Contents("shop.pdb").size());
  for (const Text& pos : {Text("300"), Text("-256"), size}) {
    EXPECT_EQ(Run({"shop.pdb", pos}), kExitUsage);
    EXPECT_EQ(err_.str(),
              "lattisan tree: POS " + pos + " er ikke en pekerpost i filen (" + size + " byte)\n");
  }
}

TEST_F(TreeTest, HelpNeedsNoFile) {
  EXPECT_EQ(Run({"--help"}), kExitOk);
  EXPECT_EQ(out_.str().rfind("Bruk: lattisan tree FIL [POS] [--depth N]\n\n", 0), 0u);
  EXPECT_EQ(err_.str(), "");
}

// A file may name more definitions than a walk keeps, none of which can be loaded (each lookup
// searches the file for its name). A list that names them over and over costs a walk about what
// a list naming each once costs, not a search of the file for every record.
class TreeOfManyDefinitionsTest : public testing::CommandTest<TreeCommand> {};

TEST_F(TreeOfManyDefinitionsTest, DefinitionsThatCannotBeLoadedAreLookedForOnce) {
  constexpr int kDefinitions = 100;
  constexpr int kRepeats = 10;
  std::string outline = "Once\n";
  for (int i = 0; i < kDefinitions; ++i) outline += "  O" + std::to_string(i) + "\n";
  outline += "Again\n";
  for (int i = 0; i < kDefinitions * kRepeats; ++i) outline += "  A" + std::to_string(i) + "\n";
  outline += "Names\n";  // records of the definitions' names, without data: no definitions
  for (int i = 0; i < kDefinitions; ++i) outline += "  D" + std::to_string(i) + "\n";
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachNewDatabase(db, "many.pdb"));
  const std::vector<int32_t> made = testing::BuildTree(db, outline);
  const size_t again = 1 + kDefinitions;
  const size_t names = again + 1 + kDefinitions * kRepeats + 1;
  for (size_t i = 0; i < kDefinitions; ++i) testing::SetLinks(db, made[1 + i], made[names + i], 0);
  for (size_t i = 0; i < kDefinitions * kRepeats; ++i) {
    testing::SetLinks(db, made[again + 1 + i], made[names + i % kDefinitions], 0);
  }
  Close(db);
  auto reads_of = [&](int32_t list) {
    const int32_t before = fs_.reads();
    EXPECT_EQ(Run({"many.pdb", std::to_string(list)}), kExitOk) << err_.str();
    return fs_.reads() - before;
  };
  const int32_t once = reads_of(made[0]);
  const int32_t repeated = reads_of(made[again]);
  EXPECT_LT(repeated, 2 * once) << "once " << once << ", " << kRepeats << " times " << repeated;
}

// A chain of sub-lists thousands deep: from level 33 on, the lines are indented no further and
// start with their level, so that the output grows with the depth, not with its square (a file
// 600,000 deep took 56 GB), and it is written in bounded pieces.
TEST_F(TreeOfManyDefinitionsTest, ADeepTreeIsIndentedAtMostSixtyFourColumns) {
  constexpr int kDepth = 3000;
  std::string outline = "Data\n";
  for (int i = 0; i < kDepth; ++i) outline += "  R" + std::to_string(i) + "\n";
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachNewDatabase(db, "deep.pdb"));
  const std::vector<int32_t> made = testing::BuildTree(db, outline);
  for (size_t i = 1; i < made.size(); ++i) {  // each record the sub-list of the one before
    db.Datapointer.Load(made[i]);
    PointerRecord& record = db.Datapointer.Current;
    record.SetUp(0);
    record.SetDown(0);
    record.SetLeft(made[i - 1]);
    record.SetRight(i + 1 < made.size() ? made[i + 1] : 0);
    db.Datapointer.Save();
  }
  Close(db);
  testing::LargestWrite sink;
  std::ostream out(&sink);
  EXPECT_EQ(TreeCommand({"deep.pdb"}, out, err_), kExitOk) << err_.str();
  EXPECT_LT(sink.total, size_t{kDepth} * 100);
  EXPECT_LT(sink.largest, size_t{4} << 20);

  ASSERT_EQ(Run({"deep.pdb"}), kExitOk);
  std::vector<std::string> lines;
  std::istringstream text(out_.str());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), kDepth + 1u);
  // R(n) stands at level n + 1.
  const struct {
    int level;
    std::string indent;
  } cases[] = {{0, ""},
               {1, "  "},
               {32, std::string(64, ' ')},
               {33, "[33]" + std::string(60, ' ')},
               {999, "[999]" + std::string(59, ' ')},
               {kDepth, "[3000]" + std::string(58, ' ')}};
  for (const auto& c : cases) {
    const size_t i = static_cast<size_t>(c.level);
    const std::string name = c.level == 0 ? "Data" : "R" + std::to_string(c.level - 1);
    EXPECT_EQ(lines[i], c.indent + std::to_string(made[i]) + " 1 " + name) << c.level;
  }
}

// On a file the system maps, the threads that format copy each record's values from the map
// themselves; in memory (nothing is mapped) the walk reads them through the engine.
class TreeOnDiskTest : public testing::ViewerTest {
 protected:
  static constexpr int kRecords = 6000;  // more lines than one piece of work holds

  void SetUp() override {
    ViewerTest::SetUp();
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, path_));
    const std::vector<int32_t> made = testing::BuildTree(db, "Definitions\nData\n  Start\n");
    const int32_t vare = testing::AddDefinition(
        db, "Vare",
        {Field("Nr", testing::kInteger, 4, 6), Field("Navn", testing::kString, 21, 12),
         Field("Pris", testing::kReal, 8, 9, 2)});
    db.Datapointer.Load(made[2]);
    for (int i = 0; i < kRecords; ++i) {
      testing::AddData(db, i == 0 ? kRight : kDown, vare,
                       Values().Integer(i).String(W("Øl ") + Dec(i), 21).Real(i * 0.25));
    }
    Close(db);
    std::ifstream in(path_, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
  }
  void TearDown() override {
    SetFormatThreads(0);
    Progress() = {};
    ViewerTest::TearDown();
  }

  int Tree(const Text& file, int threads, std::string* out, std::string* err = nullptr) {
    SetFormatThreads(threads);
    std::ostringstream lines;
    std::ostringstream message;
    const int status = TreeCommand({file}, lines, message);
    *out = lines.str();
    if (err != nullptr) *err = message.str();
    return status;
  }

  testing::TempFolder folder_;
  Text path_ = folder_.File("disk.pdb");
  std::string bytes_;
};

TEST_F(TreeOnDiskTest, TheSameTreeAsTheEngineReads) {
  std::string read;
  {
    testing::MemoryFileSystem memory;
    memory.Install();
    memory.SetContents("disk.pdb", bytes_);
    ASSERT_EQ(Tree("disk.pdb", 1, &read), kExitOk);
  }
  EXPECT_GT(read.size(), 20u * kRecords);
  for (int threads : {1, 3, 8}) {
    std::string mapped;
    EXPECT_EQ(Tree(path_, threads, &mapped), kExitOk);
    EXPECT_EQ(mapped, read) << threads;
  }
}

#ifndef _WIN32
// Another process cuts the file while the tree is written (Windows keeps a mapped file from
// being cut): the lines end before the first record that could not be read whole, and the
// command says the tree is not whole.
TEST_F(TreeOnDiskTest, AFileCutWhileTheTreeIsWrittenEndsIt) {
  std::string whole;
  ASSERT_EQ(Tree(path_, 1, &whole), kExitOk);
  for (int threads : {1, 8}) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes_;
    std::ostringstream terminal;
    int draws = 0;  // the progress asks the clock every 64 records: the cut after 1,280
    Progress() = {&terminal, false, [&] {
                    if (++draws == 20)
                      std::filesystem::resize_file(path_, bytes_.size() / 3 & ~0xFFFFu);
                    return 0.0;
                  }};
    std::string cut;
    std::string err;
    EXPECT_EQ(Tree(path_, threads, &cut, &err), kExitDamaged) << threads;
    EXPECT_TRUE(whole.starts_with(cut) && cut.ends_with("\n")) << threads;
    EXPECT_LT(cut.size(), whole.size() / 2) << threads;
    EXPECT_NE(err.find("kunne ikke følges"), std::string::npos) << err;
    Progress() = {};
  }
}
#endif

}  // namespace
}  // namespace lat

#include "viewer/cli/export.h"

#include <csv.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <streambuf>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "common/text.h"
#include "common/textfil.h"
#include "data/export_values.h"
#include "data/progress.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/file_system.h"
#include "latapi/open.h"
#include "ls_reg/settings.h"
#include "tests/support/log_capture.h"
#include "tests/support/name_swapper.h"
#include "tests/support/test_db.h"
#include "tests/viewer/cli/every_type_fixture.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/cli/commands.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

using Json = nlohmann::json;
using Rows = std::vector<std::vector<std::string>>;
using testing::Field;
using testing::Values;

constexpr uint16_t kPacked = 40;
constexpr uint16_t kOem = 31;
constexpr uint16_t kMasked = 28;

// The CSV read back by libcsv in strict mode, blanks kept as part of the fields (RFC 4180).
// Fails the test on anything it cannot parse.
Rows ReadCsv(const std::string& text) {
  struct Reading {
    Rows rows;
    std::vector<std::string> row;
  } reading;
  auto field = [](void* bytes, size_t length, void* data) {
    static_cast<Reading*>(data)->row.emplace_back(static_cast<const char*>(bytes), length);
  };
  auto row_end = [](int, void* data) {
    auto* r = static_cast<Reading*>(data);
    r->rows.push_back(std::move(r->row));
    r->row.clear();
  };
  csv_parser parser;
  EXPECT_EQ(csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI), 0);
  csv_set_space_func(&parser, [](unsigned char) { return 0; });
  EXPECT_EQ(csv_parse(&parser, text.data(), text.size(), field, row_end, &reading), text.size())
      << csv_strerror(csv_error(&parser));
  EXPECT_EQ(csv_fini(&parser, field, row_end, &reading), 0) << csv_strerror(csv_error(&parser));
  csv_free(&parser);
  return reading.rows;
}

FieldDefinition Typed(std::string_view name, uint16_t type, uint16_t storage) {
  return Field(name, type, storage, storage);
}

uint32_t PackedDate(int day, int month, int year_in_century) {
  return static_cast<uint32_t>(day | month << 8 | year_in_century << 24);
}

// shop.pdb: "Data" holds "Merknad" (no definition), two records of "Vare" with every kind of
// value and one of "Tjeneste"; "Brukere" one record of the user table; "Rar" one record whose
// definition repeats a name, holds a field "pos" and reals that no fixed-point text serves.
class ExportTest : public testing::CommandTest<ExportCommand> {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, "shop.pdb"));
    const std::vector<int32_t> made =
        testing::BuildTree(db, "Definitions\nData\n  Merknad\nBrukere\n  Ola\nRar\n  R\n");
    merknad_ = made[2];
    const int32_t vare = testing::AddDefinition(
        db, "Vare",
        {Field("Nr", testing::kInteger, 4, 5), Field("Navn", testing::kString, 31, 12),
         testing::HiddenField("Intern", testing::kInteger, 4),
         Field("Pris", testing::kReal, 8, 9, 2), Field("Aktiv", testing::kYesNo, 1, 6),
         Field("Dato", testing::kDate, 8, 10), Typed("Levert", kPacked, 4),
         Typed("Opphav", kOem, 11), Typed("Kode", kMasked, 11)});
    const int32_t tjeneste = testing::AddDefinition(
        db, "Tjeneste",
        {Field("Nr", testing::kInteger, 4, 5), Field("Navn", testing::kString, 31, 12),
         Field("Timer", testing::kReal, 8, 6, 1)});
    db.Datapointer.Load(merknad_);
    x1_ = testing::AddData(db, kDown, vare,
                           Values()
                               .Integer(1)
                               .String(W("Øl, \"lys\"\nny linje"), 31)
                               .Integer(99)
                               .Real(24.5)
                               .YesNo(true)
                               .Date(2024, 5, 17)
                               .Integer(static_cast<int32_t>(PackedDate(17, 5, 24)))
                               .String("\x91\x9b\x86 \x8f", 11)  // æøå Å in code page 865
                               .String("hemmelig", 11));
    x2_ = testing::AddData(db, kDown, vare,
                           Values()
                               .Integer(22)
                               .String(W("Brød"), 31)
                               .Integer(0)
                               .Real(-9.999)
                               .YesNo(false)
                               .Date(1999, 12, 31)
                               .Integer(0)
                               .String("", 11)
                               .String("", 11));
    x3_ =
        testing::AddData(db, kDown, tjeneste, Values().Integer(3).String("Vask\t1", 31).Real(1.5));
    const int32_t users = testing::AddDefinition(
        db, "Database Bruker",
        {Typed("Brukernavn", testing::kString, 32), Typed("Passord", testing::kString, 32)});
    testing::SetLinks(db, made[4], users, 0);
    db.Datapointer.Load(made[4]);
    AppendValues(db, Values().String("ola", 32).String("hemmelig", 32));
    const int32_t odd = testing::AddDefinition(
        db, "Rar",
        {Typed("Navn", testing::kString, 8), Typed("Navn", testing::kString, 8),
         Typed("pos", testing::kInteger, 4), Field("Stor", testing::kReal, 8, 9, 0),
         Field("Ukjent", testing::kReal, 8, 9, 2), Typed("Lang", testing::kString, 5000),
         Typed("Stort", testing::kInteger, 5000)});
    testing::SetLinks(db, made[6], odd, 0);
    db.Datapointer.Load(made[6]);
    AppendValues(db, Values()
                         .String("a\x01", 8)
                         .String("b", 8)
                         .Integer(7)
                         .Real(1e300)
                         .Real(std::numeric_limits<double>::quiet_NaN())
                         .String("for lang", 5000)
                         .String("1", 5000));
    ola_ = made[4];
    odd_ = made[6];
  }

  static void AppendValues(DatabaseFile& db, const Values& values) {
    AppendData(db, static_cast<int32_t>(values.bytes().size()), values.bytes().data());
  }

  std::string Pos(int32_t pos) const { return std::to_string(pos); }

  int32_t merknad_ = 0, x1_ = 0, x2_ = 0, x3_ = 0, ola_ = 0, odd_ = 0;
};

// The CSV of the "Data" list, with its positions in place of the @s.
std::string DataCsv(const std::vector<int32_t>& positions) {
  std::string text =
      "pos,definition,Nr,Navn,Pris,Aktiv,Dato,Levert,Opphav,Kode,Timer,caption\r\n"
      "@,,,,,,,,,,,Merknad\r\n"
      "@,Vare,1,\"Øl, \"\"lys\"\"\nny linje\",24.5,true,2024-05-17,2024-05-17,æøå Å,********,,\r\n"
      "@,Vare,22,Brød,-9.999,false,1999-12-31,,,********,,\r\n"
      "@,Tjeneste,3,Vask\t1,,,,,,,1.5,\r\n";
  for (const int32_t pos : positions) text.replace(text.find('@'), 1, std::to_string(pos));
  return text;
}

TEST_F(ExportTest, CsvOfTheDataListReadsBack) {
  const std::string before = fs_.Contents("shop.pdb");
  EXPECT_EQ(Run({"shop.pdb"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), DataCsv({merknad_, x1_, x2_, x3_}));
  EXPECT_EQ(err_.str(), "");
  const Rows expected = {
      {"pos", "definition", "Nr", "Navn", "Pris", "Aktiv", "Dato", "Levert", "Opphav", "Kode",
       "Timer", "caption"},
      {Pos(merknad_), "", "", "", "", "", "", "", "", "", "", "Merknad"},
      {Pos(x1_), "Vare", "1", "Øl, \"lys\"\nny linje", "24.5", "true", "2024-05-17", "2024-05-17",
       "æøå Å", "********", "", ""},
      {Pos(x2_), "Vare", "22", "Brød", "-9.999", "false", "1999-12-31", "", "", "********", "", ""},
      {Pos(x3_), "Tjeneste", "3", "Vask\t1", "", "", "", "", "", "", "1.5", ""}};
  EXPECT_EQ(ReadCsv(out_.str()), expected);
  EXPECT_EQ(fs_.Contents("shop.pdb"), before);
}

// --shown gives the window's texts; the other options shape the CSV around the same values.
TEST_F(ExportTest, CsvOptions) {
  const struct {
    std::vector<Text> options;
    std::string first_rows;  // the header (when there is one) and the first record of "Vare"
  } cases[] = {
      {{"--shown"},
       "pos,definition,Nr,Navn,Pris,Aktiv,Dato,Levert,Opphav,Kode,Timer,caption\r\n"
       "@,Vare,1,\"Øl, \"\"lys\"\"\nny linje\",24.50,Ja,17.05.2024,17.05.24,æøå Å,********,,\r\n"},
      {{"--delimiter", ";", "--columns", "Nr,Pris,pos", "--no-header"}, "@;1;24.5\r\n"},
      {{"--delimiter=\\t", "--columns", "Navn,Dato"},
       "Navn\tDato\r\n\"Øl, \"\"lys\"\"\nny linje\"\t2024-05-17\r\n"},
      {{"--bom", "--columns", "definition,Timer"},
       "\xEF\xBB\xBF"
       "definition,Timer\r\nVare,\r\n"},
      {{"--delimiter", "|", "--columns", "Navn", "--shown"},
       "Navn\r\n\"Øl, \"\"lys\"\"\nny linje\"\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<Text> args = {"shop.pdb", Pos(x1_)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(args[2]);
    ASSERT_EQ(Run(args), kExitOk) << err_.str();
    std::string expected = c.first_rows;
    if (const size_t at = expected.find('@'); at != std::string::npos) {
      expected.replace(at, 1, Pos(x1_));
    }
    // The first record of the list has no definition: its row is left out of the expectation.
    std::string written = out_.str();
    const bool header =
        std::find(c.options.begin(), c.options.end(), "--no-header") == c.options.end();
    const size_t header_end = header ? written.find("\r\n") + 2 : 0;
    const size_t merknad_end = written.find("\r\n", header_end) + 2;
    written.erase(header_end, merknad_end - header_end);
    EXPECT_TRUE(written.starts_with(expected)) << written;
  }
}

TEST_F(ExportTest, UnknownColumnOrDelimiter) {
  const struct {
    std::vector<Text> args;
    std::string message;
  } cases[] = {
      {{"--columns", "Nr,Vekt"}, "listen har ingen kolonne Vekt"},
      {{"--delimiter", "\""},
       "skilletegnet må være ett tegn (ikke \", CR eller LF), eller \\t: \""},
      {{"--delimiter", ";;"},
       "skilletegnet må være ett tegn (ikke \", CR eller LF), eller \\t: ;;"},
  };
  for (const auto& c : cases) {
    std::vector<Text> args = {"shop.pdb"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Run(args), kExitUsage);
    EXPECT_EQ(out_.str(), "");
    EXPECT_TRUE(err_.str().starts_with("lattisan export: " + c.message + "\nBruk: ")) << err_.str();
  }
}

TEST_F(ExportTest, JsonOfTheDataListIsTyped) {
  EXPECT_EQ(Run({"shop.pdb", Pos(x2_), "--format", "json"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(),
            "[\n"
            "  {\"pos\": " +
                Pos(merknad_) + ", \"caption\": \"Merknad\"},\n" + "  {\"pos\": " + Pos(x1_) +
                ", \"Nr\": 1, \"Navn\": \"Øl, \\\"lys\\\"\\nny linje\", \"Pris\": 24.5, "
                "\"Aktiv\": true, \"Dato\": \"2024-05-17\", \"Levert\": \"2024-05-17\", "
                "\"Opphav\": \"æøå Å\", \"Kode\": \"********\"},\n" +
                "  {\"pos\": " + Pos(x2_) +
                ", \"Nr\": 22, \"Navn\": \"Brød\", \"Pris\": -9.999, \"Aktiv\": false, "
                "\"Dato\": \"1999-12-31\", \"Levert\": null, \"Opphav\": \"\", "
                "\"Kode\": \"********\"},\n" +
                "  {\"pos\": " + Pos(x3_) +
                ", \"Nr\": 3, \"Navn\": \"Vask\\t1\", \"Timer\": 1.5}\n" + "]\n");
  const Json rows = Json::parse(out_.str());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], Json({{"pos", merknad_}, {"caption", "Merknad"}}));
  EXPECT_EQ(rows[1]["Nr"], 1);
  EXPECT_TRUE(rows[1]["Nr"].is_number_integer());
  EXPECT_EQ(rows[1]["Navn"], "Øl, \"lys\"\nny linje");
  EXPECT_DOUBLE_EQ(rows[1]["Pris"].get<double>(), 24.5);
  EXPECT_EQ(rows[1]["Aktiv"], true);
  EXPECT_EQ(rows[1]["Opphav"], "æøå Å");
  EXPECT_EQ(rows[1]["Kode"], "********");
  EXPECT_FALSE(rows[1].contains("Intern"));  // hidden
  EXPECT_EQ(rows[2]["Pris"].get<double>(), -9.999);
  EXPECT_EQ(rows[2]["Aktiv"], false);
  EXPECT_TRUE(rows[2]["Levert"].is_null());
  EXPECT_EQ(rows[3], Json({{"pos", x3_}, {"Nr", 3}, {"Navn", "Vask\t1"}, {"Timer", 1.5}}));
}

TEST_F(ExportTest, PasswordsStayMaskedInBothFormats) {
  EXPECT_EQ(Run({"shop.pdb", Pos(ola_)}), kExitOk);
  EXPECT_EQ(out_.str(), "pos,Brukernavn,Passord\r\n" + Pos(ola_) + ",ola,********\r\n");
  EXPECT_EQ(Run({"shop.pdb", Pos(ola_), "--format", "json"}), kExitOk);
  EXPECT_EQ(out_.str(), "[\n  {\"pos\": " + Pos(ola_) +
                            ", \"Brukernavn\": \"ola\", \"Passord\": \"********\"}\n]\n");
  // Asked for, the user table's show as stored; a value of the masked type never does, and the
  // next command masks again.
  EXPECT_EQ(Run({"shop.pdb", Pos(ola_), "--passwords"}), kExitOk);
  EXPECT_EQ(out_.str(), "pos,Brukernavn,Passord\r\n" + Pos(ola_) + ",ola,hemmelig\r\n");
  EXPECT_EQ(Run({"shop.pdb", "--passwords", "--format", "json"}), kExitOk);
  EXPECT_NE(out_.str().find("\"Kode\": \"********\""), std::string::npos) << out_.str();
  EXPECT_EQ(Run({"shop.pdb", Pos(ola_)}), kExitOk);
  EXPECT_EQ(out_.str(), "pos,Brukernavn,Passord\r\n" + Pos(ola_) + ",ola,********\r\n");
}

TEST_F(ExportTest, NamesStayApartAndRealsStayWhole) {
  EXPECT_EQ(Run({"shop.pdb", Pos(odd_)}), kExitOk);
  // Values too long for the viewer to hold show as nothing.
  EXPECT_EQ(out_.str(), "pos,Navn,Navn (2),pos (2),Stor,Ukjent,Lang,Stort\r\n" + Pos(odd_) +
                            ",a\x01,b,7,1e+300,NaN,,\r\n");
  EXPECT_EQ(Run({"shop.pdb", Pos(odd_), "--format", "json"}), kExitOk);
  EXPECT_NE(out_.str().find("\"a\\u0001\""), std::string::npos);
  const Json row = Json::parse(out_.str()).at(0);
  EXPECT_EQ(row, Json({{"pos", odd_},
                       {"Navn", "a\x01"},
                       {"Navn (2)", "b"},
                       {"pos (2)", 7},
                       {"Stor", 1e300},
                       {"Ukjent", nullptr},
                       {"Lang", ""},
                       {"Stort", nullptr}}));
}

TEST_F(ExportTest, ToAFile) {
  testing::TempFolder folder;
  const Text path = folder.File("varer.csv");
  EXPECT_EQ(Run({"shop.pdb", "--output", path}), kExitOk);
  EXPECT_EQ(out_.str(), "");
  std::ifstream in(path, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), DataCsv({merknad_, x1_, x2_, x3_}));
  EXPECT_EQ(Run({"shop.pdb", "--output=-"}), kExitOk);  // "-": standard output
  EXPECT_EQ(out_.str(), written.str());
  EXPECT_FALSE(std::filesystem::exists("-"));

  EXPECT_EQ(Run({"shop.pdb", "--output", folder.File("no/such/folder.csv")}), kExitDamaged);
  EXPECT_EQ(err_.str(), "lattisan export: kan ikke skrive til " +
                            folder.File("no/such/folder.csv") + ": No such file or directory\n");
}

TEST_F(ExportTest, NeverOverTheDatabaseTheSettingsOrTheLog) {
  testing::TempFolder folder;
  const Text path = folder.File("shop.pdb");
  const std::string bytes = fs_.Contents("shop.pdb");
  std::ofstream(path, std::ios::binary) << bytes;
  std::ofstream(folder.File("KORVELLA.INI")) << "[STANDARD]\n";
  std::filesystem::create_symlink(path, folder.File("link.csv"));
  IniFileName() = folder.File("KORVELLA.INI");
  SetLogFileName(folder.File("lattisan.log"));  // written later, at the first line
  SetFileSystemForTesting(nullptr);
  const struct {
    const char* output;
    const char* reason;
  } cases[] = {
      {"./shop.pdb", "utfilen er selve databasen"},
      {"link.csv", "utfilen er selve databasen"},
      {"KORVELLA.INI", "utfilen er innstillingsfilen"},
      {"sub/../lattisan.log", "utfilen er loggfilen"},
  };
  std::filesystem::create_directory(folder.File("sub"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(Run({path, "--output", folder.File(c.output)}), kExitUsage);
    EXPECT_EQ(err_.str(), "lattisan export: " + std::string(c.reason) +
                              "\nBruk: " + std::string(kExportCommand.usage) + "\n");
  }
  fs_.Install();
  EXPECT_EQ(testing::ReadFile(path), bytes);
  EXPECT_EQ(testing::ReadFile(folder.File("KORVELLA.INI")), "[STANDARD]\n");
  EXPECT_FALSE(std::filesystem::exists(folder.File("lattisan.log")));
}

// A name where something other than a regular file stands (a folder that came with the
// database may hold one): nothing is written through a link, nor waited for on a FIFO.
TEST_F(ExportTest, NeverThroughALinkNorIntoAFifo) {
  testing::TempFolder folder;
  const std::filesystem::path at = folder.path();
  std::ofstream(at / "victim") << "kept\n";
  std::filesystem::create_symlink(at / "victim", at / "link.csv");
  ASSERT_EQ(mkfifo((at / "fifo.csv").c_str(), 0600), 0);
  const struct {
    const char* output;
    const char* reason;
  } cases[] = {{"link.csv", "Er en symbolsk lenke, ikke en vanlig fil"},
               {"fifo.csv", "Er en FIFO, ikke en vanlig fil"}};
  alarm(20);  // a FIFO opened for writing waits for a reader: fail, not hang
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(Run({"shop.pdb", "--output", folder.File(c.output)}), kExitDamaged);
    EXPECT_EQ(err_.str(), "lattisan export: kan ikke skrive til " + folder.File(c.output) + ": " +
                              c.reason + "\n");
  }
  alarm(0);
  EXPECT_EQ(testing::ReadFile((at / "victim").string()), "kept\n");
}

// A local user renaming a link to a file of their own, a FIFO and a regular file over the
// output's name while the export opens it: nothing is written through the link, nothing waits
// on the FIFO, no temporary file is left.
TEST_F(ExportTest, ANameSwappedUnderTheExportIsReplacedNeverWrittenThrough) {
  testing::TempFolder folder;
  const std::filesystem::path out = folder.path() / "out.csv";
  testing::NameSwapper swapper(out);
  alarm(60);
  int written = 0;
  for (int i = 0; i < 300; ++i) {
    const int status = Run({"shop.pdb", "--output", out.string()});
    ASSERT_TRUE(status == kExitOk || status == kExitDamaged) << err_.str();
    written += status == kExitOk ? 1 : 0;
  }
  swapper.Stop();
  alarm(0);
  EXPECT_GT(written, 0);
  EXPECT_EQ(swapper.VictimText(), testing::NameSwapper::kVictimText);
  EXPECT_EQ(swapper.Strangers(), std::vector<std::string>{});
}

// A list whose records each have a definition of their own gives a CSV row a cell for every
// field of every definition: the rows grow with the list, and are held a bounded piece at a
// time (4,096 rows in flight on each of the threads held gigabytes).
TEST_F(ExportTest, ARowOfManyColumnsIsWrittenInBoundedPieces) {
  constexpr int kDefinitions = 300;
  constexpr int kFields = 100;
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachNewDatabase(db, "wide.pdb"));
  const std::vector<int32_t> made = testing::BuildTree(db, "Definitions\nData\n  Start\n");
  std::vector<int32_t> definitions;
  for (int d = 0; d < kDefinitions; ++d) {
    std::vector<FieldDefinition> fields;
    for (int i = 0; i < kFields; ++i) {
      fields.push_back(
          Field("F" + std::to_string(d) + "_" + std::to_string(i), testing::kInteger, 4, 5));
    }
    definitions.push_back(testing::AddDefinition(db, "W" + std::to_string(d), fields));
  }
  db.Datapointer.Load(made[2]);
  int32_t first = 0;
  for (int d = 0; d < kDefinitions; ++d) {
    Values values;
    for (int i = 0; i < kFields; ++i) values.Integer(i);
    const int32_t pos = testing::AddData(db, kDown, definitions[static_cast<size_t>(d)], values);
    if (d == 0) first = pos;
  }
  Close(db);
  testing::LargestWrite sink;
  std::ostream out(&sink);
  EXPECT_EQ(ExportCommand({"wide.pdb", std::to_string(first)}, out, err_), kExitOk) << err_.str();
  EXPECT_GT(sink.total, size_t{kDefinitions} * kDefinitions * kFields);  // the commas alone
  EXPECT_LT(sink.largest, size_t{4} << 20);
}

TEST_F(ExportTest, AListInARingEndsWhereItRepeats) {
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachExistingDatabase(db, "shop.pdb"));
  db.Datapointer.Load(x2_);
  db.Datapointer.Current.SetDown(x1_);
  db.Datapointer.Save();
  EXPECT_EQ(Run({"shop.pdb", "--format", "json"}), kExitDamaged);
  EXPECT_EQ(Json::parse(out_.str()).size(), 3u);
  EXPECT_EQ(err_.str(),
            "lattisan export: listen kunne ikke leses hel; tabellen slutter der (se lattisan "
            "check)\n");
}

// On a terminal the second pass counts against the records the first one found, and the last
// count drawn is all of them.
TEST_F(ExportTest, ProgressEndsAtTheListsLength) {
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachNewDatabase(db, "long.pdb"));
  std::string outline = "Definitions\nData\n";
  for (int i = 0; i < 150; ++i) outline += "  r\n";
  testing::BuildTree(db, outline);
  std::ostringstream terminal;
  double now = 0;
  Progress() = {&terminal, false, [&now] { return now += 1; }};
  const int status = Run({"long.pdb", "--format", "json"});
  Progress() = {};
  EXPECT_EQ(status, kExitOk) << err_.str();
  const std::string drawn = terminal.str();
  EXPECT_NE(drawn.find("\rlattisan export (1/2): 128 poster"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("\rlattisan export (2/2): 64 av 150 poster"), std::string::npos) << drawn;
  const std::string last = "lattisan export (2/2): 150 av 150 poster";
  EXPECT_TRUE(drawn.ends_with("\r" + last + "\r" + std::string(last.size(), ' ') + "\r")) << drawn;
}

TEST_F(ExportTest, UnknownFormat) {
  EXPECT_EQ(Run({"shop.pdb", "--format", "xml"}), kExitUsage);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(),
            "lattisan export: ukjent format: xml (csv, json, jsonl eller xlsx)\nBruk: " +
                std::string(kExportCommand.usage) + "\n");
}

// Every type's stored value, whole, read back by a CSV and a JSON reader: the numbers read back
// to the stored bits, the dates and texts as written.
class EveryTypeExportTest : public testing::CommandTest<ExportCommand> {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    DatabaseFile db;
    records_ = testing::MakeEveryTypeDatabase(db, "every.pdb");
  }

  // The JSON object of record r as the fields give it.
  Json Expected(size_t r) const {
    Json row = {{"pos", records_[r]}};
    for (const testing::EveryTypeField& f : testing::EveryTypeFields()) {
      const std::string& text = f.text[r];
      row[f.name] = f.typed == testing::Typed::kLiteral ? Json::parse(text)
                    : f.typed == testing::Typed::kString && !(f.type == kPacked && text.empty())
                        ? Json(text)
                        : Json(nullptr);
    }
    return row;
  }

  std::vector<int32_t> records_;
};

TEST_F(EveryTypeExportTest, CsvGivesTheStoredValues) {
  ASSERT_EQ(Run({"every.pdb"}), kExitOk) << err_.str();
  const Rows rows = ReadCsv(out_.str());
  ASSERT_EQ(rows.size(), 3u);
  const auto& fields = testing::EveryTypeFields();
  ASSERT_EQ(rows[0].size(), fields.size() + 1);
  EXPECT_EQ(rows[0][0], "pos");
  for (size_t r = 0; r < 2; ++r) {
    EXPECT_EQ(rows[r + 1][0], std::to_string(records_[r]));
    for (size_t i = 0; i < fields.size(); ++i) {
      const testing::EveryTypeField& f = fields[i];
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(r));
      EXPECT_EQ(rows[0][i + 1], f.name);
      const std::string& cell = rows[r + 1][i + 1];
      EXPECT_EQ(cell, f.text[r]);
      // The numbers read back to what is stored, bit for bit.
      if (f.type == kRealType || f.type == kFirstRealType) {
        EXPECT_EQ(testing::Double(std::strtod(cell.c_str(), nullptr)), f.stored[r]);
      } else if (f.type == kExtendedType) {
        EXPECT_EQ(testing::Extended(std::strtold(cell.c_str(), nullptr)), f.stored[r]);
      } else if (f.type >= kFirstIntegerType && f.type <= kLastIntegerType) {
        const long long number = std::strtoll(cell.c_str(), nullptr, 10);
        EXPECT_EQ(testing::Little(static_cast<uint64_t>(number), f.storage), f.stored[r]);
      }
    }
  }
}

TEST_F(EveryTypeExportTest, JsonAndJsonLinesGiveTheSameTypedObjects) {
  ASSERT_EQ(Run({"every.pdb", "--format", "json"}), kExitOk) << err_.str();
  const Json array = Json::parse(out_.str());
  ASSERT_EQ(array.size(), 2u);
  ASSERT_EQ(Run({"every.pdb", "--format=jsonl"}), kExitOk) << err_.str();
  std::istringstream lines(out_.str());
  std::vector<Json> objects;
  for (std::string line; std::getline(lines, line);) objects.push_back(Json::parse(line));
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_TRUE(out_.str().ends_with("}\n"));
  for (size_t r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(array[r], Expected(r));
    EXPECT_EQ(objects[r], array[r]);
    EXPECT_TRUE(array[r]["Langt"].is_number_integer());
  }
  // What a double cannot hold stays in the text whole.
  EXPECT_NE(out_.str().find("\"Utvidet\": 1234.56789012,"), std::string::npos) << out_.str();
}

TEST_F(EveryTypeExportTest, ShownGivesTheWindowsTexts) {
  ASSERT_EQ(
      Run({"every.pdb", "--format", "json", "--shown", "--columns", "Pi,Utvidet,Tid,Aktiv,Langt"}),
      kExitOk)
      << err_.str();
  const Json rows = Json::parse(out_.str());
  EXPECT_EQ(rows[0], Json({{"pos", records_[0]},
                           {"Pi", "3.14"},
                           {"Utvidet", "1234.57"},
                           {"Tid", "03.02.2001"},
                           {"Aktiv", "Ja"},
                           {"Langt", "-2112454933"}}));
}

// The cells of a workbook's first sheet, read from its XML: each cell's reference ("B2"), its
// style, its type ("", "b", "inlineStr") and its value or text.
struct SheetCell {
  std::string style, type, value;
};
std::map<std::string, SheetCell> ReadSheet(const std::string& path) {
  std::string xml;
  FILE* unzip = popen(("unzip -p '" + path + "' xl/worksheets/sheet1.xml").c_str(), "r");
  EXPECT_NE(unzip, nullptr);
  if (unzip == nullptr) return {};
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, unzip)) > 0;) xml.append(buffer, n);
  EXPECT_EQ(pclose(unzip), 0);
  std::map<std::string, SheetCell> cells;
  const std::regex cell(
      R"re(<c r="([A-Z]+[0-9]+)"(?: s="([0-9]+)")?(?: t="(\w+)")?>(?:<v>([^<]*)</v>|<is><t[^>]*>([^<]*)</t></is>)</c>)re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), cell); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    cells[m[1]] = {m[2], m[3], m[4].matched ? m[4].str() : m[5].str()};
  }
  return cells;
}

TEST_F(EveryTypeExportTest, WorkbookHoldsTheStoredValuesTyped) {
  testing::TempFolder folder;
  const Text path = folder.File("alt.xlsx");
  ASSERT_EQ(Run({"every.pdb", "--format", "xlsx", "--output", path}), kExitOk) << err_.str();
  const std::map<std::string, SheetCell> cells = ReadSheet(path);
  const auto& fields = testing::EveryTypeFields();
  const auto at = [&](size_t column, size_t row) {
    const std::string ref = std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
    const auto found = cells.find(ref);
    return found == cells.end() ? SheetCell{"", "", "(none)"} : found->second;
  };
  EXPECT_EQ(at(0, 1).value, "pos");
  EXPECT_EQ(at(0, 1).style, "1");  // bold
  for (size_t r = 0; r < 2; ++r) {
    EXPECT_EQ(at(0, r + 2).value, std::to_string(records_[r]));
    for (size_t i = 0; i < fields.size(); ++i) {
      const testing::EveryTypeField& f = fields[i];
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(r));
      EXPECT_EQ(at(i + 1, 1).value, f.name);
      const SheetCell cell = at(i + 1, r + 2);
      const std::string& text = f.text[r];
      if (f.type == kRealType || f.type == kFirstRealType) {
        // The writer gives a number 16 significant digits, as many as a spreadsheet keeps.
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.16G",
                      DecodeDouble(reinterpret_cast<const uint8_t*>(f.stored[r].data())));
        EXPECT_EQ(cell.type, "");
        EXPECT_EQ(cell.value, digits);
      } else if (f.type == kDateTimeType && text >= "1900") {
        EXPECT_NE(cell.style, "");  // a date format
        EXPECT_NEAR(std::strtod(cell.value.c_str(), nullptr),
                    DecodeDouble(reinterpret_cast<const uint8_t*>(f.stored[r].data())), 1e-8);
      } else if (f.type == kYesNoType) {
        EXPECT_EQ(cell.type, "b");
        EXPECT_EQ(cell.value, text == "true" ? "1" : "0");
      } else if (f.type == kPacked && !text.empty()) {
        EXPECT_NE(cell.style, "");
        EXPECT_EQ(cell.value, "45429");  // 17 May 2024
      } else if (text.empty()) {
        EXPECT_EQ(cell.value, "(none)");
      } else if (f.typed == testing::Typed::kLiteral && text != "-1234567890123456789") {
        EXPECT_EQ(cell.type, "");
        EXPECT_EQ(cell.value, text);
      } else {  // texts, and the numbers a double cannot hold, whole
        EXPECT_EQ(cell.type, "inlineStr");
        EXPECT_EQ(cell.value, text);
      }
    }
  }
}

TEST_F(EveryTypeExportTest, WorkbookNeedsAFile) {
  EXPECT_EQ(Run({"every.pdb", "--format", "xlsx"}), kExitUsage);
  EXPECT_EQ(out_.str(), "");
  EXPECT_TRUE(err_.str().starts_with(
      "lattisan export: --format xlsx skriver en arbeidsbok til en fil: --output FIL mangler\n"));
}

// Days since 30 December 1899; the time of day is the fraction's size, rounded to the
// millisecond, and a time that rounds up to midnight is the next day's.
TEST(IsoDateTimeTest, TimesOfDayAndTheirEdges) {
  const double kSecond = 1.0 / 86400;
  const struct {
    double value;
    const char* iso;  // nullptr: no date
  } cases[] = {
      {0.0, "1899-12-30"},
      {36925.75, "2001-02-03T18:00:00"},
      {36925.0 + 45296.789 * kSecond, "2001-02-03T12:34:56.789"},
      {36925.0 + 0.5 * kSecond, "2001-02-03T00:00:00.5"},
      {36925.0 + 0.0004 * kSecond, "2001-02-03"},  // under a millisecond
      {36926.0 - 0.0001 * kSecond, "2001-02-04"},  // rounds up into the next day
      {-1.25, "1899-12-29T06:00:00"},
      {-0.5, "1899-12-30T12:00:00"},
      {2958465.999, "9999-12-31T23:58:33.6"},
      {2958466.0, nullptr},
      {std::numeric_limits<double>::quiet_NaN(), nullptr},
      {std::numeric_limits<double>::infinity(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::optional<std::string> iso = IsoDateTime(c.value);
    if (c.iso == nullptr) {
      EXPECT_FALSE(iso.has_value()) << *iso;
    } else {
      EXPECT_EQ(iso.value_or("none"), c.iso);
    }
  }
}

TEST(IsoPackedDateTest, CenturyWindowAndDatesThatCannotBe) {
  struct Case {
    uint32_t value;
    const char* iso;  // nullptr: no date
  } cases[] = {
      {PackedDate(17, 5, 24), "2024-05-17"},
      {PackedDate(31, 12, 99), "1999-12-31"},
      {PackedDate(1, 1, 49), "2049-01-01"},
      {PackedDate(1, 1, 50), "1950-01-01"},
      {PackedDate(29, 2, 0), "2000-02-29"},
      {PackedDate(29, 2, 1), nullptr},
      {PackedDate(31, 4, 10), nullptr},
      {PackedDate(1, 13, 10), nullptr},
      {PackedDate(0, 1, 10), nullptr},
      {PackedDate(1, 1, 150), nullptr},
      {0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::optional<std::string> iso = IsoPackedDate(c.value);
    if (c.iso == nullptr) {
      EXPECT_FALSE(iso.has_value());
    } else {
      EXPECT_EQ(iso.value_or("none"), c.iso);
    }
  }
}

}  // namespace
}  // namespace lat

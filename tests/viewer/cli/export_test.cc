#include "viewer/cli/export.h"

#include <csv.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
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
#include "tests/viewer/viewer_util.h"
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

constexpr const char* kCsv =
    "Nr,Navn,Pris,Aktiv,Dato,Levert,Opphav,Kode,Timer,caption\r\n"
    ",,,,,,,,,Merknad\r\n"
    "1,\"Øl, \"\"lys\"\"\nny linje\",24.50,Ja,17.05.2024,17.05.24,æøå Å,********,,\r\n"
    "22,Brød,-10.00,Nei,31.12.1999,,,********,,\r\n"
    "3,Vask\t1,,,,,,,1.5,\r\n";

TEST_F(ExportTest, CsvOfTheDataListReadsBack) {
  const std::string before = fs_.Contents("shop.pdb");
  EXPECT_EQ(Run({"shop.pdb"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), kCsv);
  EXPECT_EQ(err_.str(), "");
  const Rows expected = {
      {"Nr", "Navn", "Pris", "Aktiv", "Dato", "Levert", "Opphav", "Kode", "Timer", "caption"},
      {"", "", "", "", "", "", "", "", "", "Merknad"},
      {"1", "Øl, \"lys\"\nny linje", "24.50", "Ja", "17.05.2024", "17.05.24", "æøå Å", "********",
       "", ""},
      {"22", "Brød", "-10.00", "Nei", "31.12.1999", "", "", "********", "", ""},
      {"3", "Vask\t1", "", "", "", "", "", "", "1.5", ""}};
  EXPECT_EQ(ReadCsv(out_.str()), expected);
  EXPECT_EQ(fs_.Contents("shop.pdb"), before);
}

TEST_F(ExportTest, JsonOfTheDataListIsTyped) {
  EXPECT_EQ(Run({"shop.pdb", Pos(x2_), "--format", "json"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(),
            "[\n"
            "  {\"pos\": " +
                Pos(merknad_) + ", \"caption\": \"Merknad\"},\n" + "  {\"pos\": " + Pos(x1_) +
                ", \"Nr\": 1, \"Navn\": \"Øl, \\\"lys\\\"\\nny linje\", \"Pris\": 24.50, "
                "\"Aktiv\": true, \"Dato\": \"2024-05-17\", \"Levert\": \"2024-05-17\", "
                "\"Opphav\": \"æøå Å\", \"Kode\": \"********\"},\n" +
                "  {\"pos\": " + Pos(x2_) +
                ", \"Nr\": 22, \"Navn\": \"Brød\", \"Pris\": -10.00, \"Aktiv\": false, "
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
  EXPECT_DOUBLE_EQ(rows[2]["Pris"].get<double>(), -10.0);
  EXPECT_EQ(rows[2]["Aktiv"], false);
  EXPECT_TRUE(rows[2]["Levert"].is_null());
  EXPECT_EQ(rows[3], Json({{"pos", x3_}, {"Nr", 3}, {"Navn", "Vask\t1"}, {"Timer", 1.5}}));
}

TEST_F(ExportTest, PasswordsStayMaskedInBothFormats) {
  EXPECT_EQ(Run({"shop.pdb", Pos(ola_)}), kExitOk);
  EXPECT_EQ(out_.str(), "Brukernavn,Passord\r\nola,********\r\n");
  EXPECT_EQ(Run({"shop.pdb", Pos(ola_), "--format", "json"}), kExitOk);
  EXPECT_EQ(out_.str(), "[\n  {\"pos\": " + Pos(ola_) +
                            ", \"Brukernavn\": \"ola\", \"Passord\": \"********\"}\n]\n");
}

TEST_F(ExportTest, NamesStayApartAndRealsStayWhole) {
  EXPECT_EQ(Run({"shop.pdb", Pos(odd_)}), kExitOk);
  // Values too long for the viewer to hold show as nothing.
  EXPECT_EQ(out_.str(),
            "Navn,Navn (2),pos (2),Stor,Ukjent,Lang,Stort\r\na\x01,b,7,1e+300,NaN,,\r\n");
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
  EXPECT_EQ(written.str(), kCsv);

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
                              "\nBruk: lattisan export FIL [POS] [--format csv|json] [--output "
                              "FIL]\n");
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
            "lattisan export: ukjent format: xml (csv eller json)\nBruk: lattisan export FIL "
            "[POS] [--format csv|json] [--output FIL]\n");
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

#include "viewer/cli/convert.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/file_system.h"
#include "latapi/open.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_db.h"
#include "tests/viewer/cli/every_type_fixture.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/cli/check.h"
#include "viewer/cli/commands.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/export.h"
#include "viewer/cli/recover.h"

namespace lat {
namespace {

using Json = nlohmann::json;
using testing::Field;
using testing::Values;

constexpr uint16_t kPacked = 40;
constexpr uint16_t kOem = 31;
constexpr uint16_t kMasked = 28;
constexpr uint16_t kExtended = 9;

FieldDefinition Typed(std::string_view name, uint16_t type, uint16_t storage) {
  return Field(name, type, storage, storage);
}

// The bytes of a record's values, for the values Values cannot write.
std::string Extended(uint64_t significand, uint16_t sign_and_exponent) {
  std::string bytes(10, '\0');
  auto* at = reinterpret_cast<uint8_t*>(bytes.data());
  EncodeFixed64(at, significand);
  EncodeFixed16(at + 8, sign_and_exponent);
  return bytes;
}

void AppendBytes(DatabaseFile& db, const std::string& bytes) {
  AppendData(db, static_cast<int32_t>(bytes.size()), bytes.data());
}

// A SQLite file read back through the library itself.
class Converted {
 public:
  explicit Converted(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  ~Converted() { sqlite3_close(db_); }

  // Every row of the query, each as a JSON array: INTEGER and REAL as numbers, TEXT as
  // strings, NULL as null.
  std::vector<Json> Rows(const std::string& sql, std::vector<Json> params = {}) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_) << " in " << sql;
    for (size_t i = 0; i < params.size(); ++i) {
      const int p = static_cast<int>(i) + 1;
      if (params[i].is_number_integer()) sqlite3_bind_int64(s, p, params[i].get<int64_t>());
      if (params[i].is_string()) {
        sqlite3_bind_text(s, p, params[i].get_ref<const std::string&>().c_str(), -1,
                          SQLITE_TRANSIENT);
      }
    }
    std::vector<Json> rows;
    while (s != nullptr && sqlite3_step(s) == SQLITE_ROW) {
      Json row = Json::array();
      for (int c = 0; c < sqlite3_column_count(s); ++c) row.push_back(Value(s, c));
      rows.push_back(row);
    }
    sqlite3_finalize(s);
    return rows;
  }

  // The names of a table's columns, in order.
  std::vector<std::string> Columns(const std::string& table) {
    std::vector<std::string> names;
    for (const Json& row : Rows("SELECT name FROM pragma_table_info(?1)", {table})) {
      names.push_back(row[0]);
    }
    return names;
  }

  std::vector<std::string> Meta(const std::string& key) {
    std::vector<std::string> values;
    for (const Json& row : Rows("SELECT value FROM meta WHERE key = ?1 ORDER BY rowid", {key})) {
      values.push_back(row[0]);
    }
    return values;
  }

 private:
  static Json Value(sqlite3_stmt* s, int c) {
    switch (sqlite3_column_type(s, c)) {
      case SQLITE_INTEGER:
        return sqlite3_column_int64(s, c);
      case SQLITE_FLOAT:
        return sqlite3_column_double(s, c);
      case SQLITE_TEXT:
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                           static_cast<size_t>(sqlite3_column_bytes(s, c)));
      default:
        return nullptr;
    }
  }

  sqlite3* db_ = nullptr;
};

std::string Quote(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// One record as export --format json gives it, made of what the SQLite file holds: its row in
// its definition's table, every field that has a column, or else its caption.
Json RecordFromSqlite(Converted& out, int64_t pos) {
  Json object = {{"pos", pos}};
  const std::vector<Json> record = out.Rows(
      "SELECT r.caption, d.table_name, r.definition FROM records r LEFT JOIN definitions "
      "d ON d.pos = r.definition WHERE r.pos = ?1",
      {pos});
  EXPECT_EQ(record.size(), 1u) << pos;
  if (record.empty()) return object;
  if (!record[0][0].is_null()) object["caption"] = record[0][0];
  if (record[0][1].is_null()) return object;
  const std::string table = record[0][1];
  const std::vector<Json> fields = out.Rows(
      "SELECT \"column\", type FROM fields WHERE definition = ?1 AND \"column\" IS NOT NULL "
      "ORDER BY ord",
      {record[0][2]});
  for (const Json& field : fields) {
    const std::string column = field[0];
    const std::vector<Json> value =
        out.Rows("SELECT " + Quote(column) + " FROM " + Quote(table) + " WHERE pos = ?1", {pos});
    EXPECT_EQ(value.size(), 1u) << table << " " << pos;
    if (value.empty()) continue;
    Json v = value[0][0];
    if (field[1] == 32 && v.is_number()) v = v.get<int64_t>() != 0;  // "Ja"/"Nei"
    object[column] = v;
  }
  return object;
}

class ConvertTest : public testing::CommandTest<ConvertCommand> {
 protected:
  std::string Out(const std::string& name = "ut.sqlite") const { return folder_.File(name); }

  // Converts file into Out(); its exit status.
  int Convert(const Text& file, std::vector<Text> more = {}) {
    std::vector<Text> args = {file, Out()};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }

  // Every list of the converted file, compared row by row and value by value with export
  // --format json of the same list.
  void ExpectEveryListAsExported(const Text& file) {
    Converted out(Out());
    const std::vector<Json> lists = out.Rows("SELECT pos FROM records WHERE ord = 1 ORDER BY pos");
    ASSERT_FALSE(lists.empty());
    int64_t rows = 0;
    for (const Json& first : lists) {
      std::ostringstream json;
      std::ostringstream ignored;
      const int64_t pos = first[0];
      ExportCommand({file, std::to_string(pos), "--format", "json"}, json, ignored);
      SCOPED_TRACE("the list of " + std::to_string(pos));
      const Json exported = Json::parse(json.str());
      for (const Json& row : exported) {
        EXPECT_EQ(RecordFromSqlite(out, row["pos"]), row);
        ++rows;
      }
      // A real's shown text, where it has one, is the number export writes.
      for (const Json& text : out.Rows("SELECT f.text_column, d.table_name FROM fields f JOIN "
                                       "definitions d ON d.pos = f.definition WHERE "
                                       "f.text_column IS NOT NULL")) {
        for (const Json& shown :
             out.Rows("SELECT " + Quote(text[0]) + " FROM " + Quote(text[1]) + " WHERE " +
                          Quote(text[0]) +
                          " IS NOT NULL AND pos IN (SELECT pos FROM records WHERE "
                          "parent IS (SELECT parent FROM records WHERE pos = ?1))",
                      {pos})) {
          const std::string literal = shown[0];
          if (literal == "NaN" || literal == "Inf" || literal == "-Inf") continue;  // null there
          EXPECT_NE(json.str().find(": " + literal), std::string::npos) << literal;
        }
      }
    }
    const std::vector<Json> count = out.Rows("SELECT count(*) FROM records");
    EXPECT_EQ(count[0][0], rows);  // every record is in one of the lists
  }

  // The problems check reports, one line each.
  std::vector<std::string> CheckLines(const Text& file) {
    std::ostringstream text;
    std::ostringstream ignored;
    CheckCommand({file}, text, ignored);
    std::vector<std::string> lines;
    std::istringstream in(text.str());
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("Sjekket ", 0) != 0) lines.push_back(line);
    }
    return lines;
  }

  testing::TempFolder folder_;
};

// shop.pdb: every kind of value the typed columns hold, in lists that mix definitions, with
// Norwegian letters, code page 865, quotes, a name two definitions share, inheritance and the
// user table.
class ShopTest : public ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, "shop.pdb"));
    const std::vector<int32_t> made = testing::BuildTree(
        db, W("Definitions\nData\n  Merknad\nBrukere\n  Ola\n  Kari\nSære \"navn\"\n  R\n"));
    const int32_t vare = testing::AddDefinition(
        db, W("Vare ÆØÅ"),
        {Field("Nr", testing::kInteger, 4, 5), Field(W("Navn på vare"), testing::kString, 31, 12),
         testing::HiddenField("Intern", testing::kInteger, 4),
         Field("Pris", testing::kReal, 8, 9, 2), Field("Aktiv", testing::kYesNo, 1, 6),
         Field("Dato", testing::kDate, 8, 10), Typed("Levert", kPacked, 4),
         Typed("Opphav", kOem, 11), Typed("Kode", kMasked, 11)});
    const int32_t mer = testing::AddDefinition(
        db, "Mer vare", {Typed(W("Vare ÆØÅ"), 0, 0), Field("Timer", testing::kReal, 8, 6, 1)});
    db.Datapointer.Load(made[2]);
    testing::AddData(db, kDown, vare,
                     Values()
                         .Integer(1)
                         .String(W("Øl, \"lys\"\nny linje"), 31)
                         .Integer(99)
                         .Real(24.5)
                         .YesNo(true)
                         .Date(2024, 5, 17)
                         .Integer(17 | 5 << 8 | 24 << 24)
                         .String("\x91\x9b\x86 \x8f", 11)  // æøå Å in code page 865
                         .String("hemmelig", 11));
    first_vare_ = db.Datapointer.Current.Pos();
    testing::AddData(db, kDown, vare,
                     Values()
                         .Integer(-22)
                         .String(W("Brød"), 31)
                         .Integer(0)
                         .Real(-9.999)
                         .YesNo(false)
                         .Date(1999, 12, 31)
                         .Integer(0)
                         .String("", 11)
                         .String("", 11));
    testing::AddData(db, kDown, mer,
                     Values()
                         .Integer(3)
                         .String("Vask", 31)
                         .Integer(1)
                         .Real(1e300)
                         .YesNo(true)
                         .Date(2000, 2, 29)
                         .Integer(32 | 13 << 8 | 24 << 24)  // no date: kept as shown
                         .String("\x9b", 11)
                         .String("x", 11)
                         .Real(std::numeric_limits<double>::quiet_NaN()));
    // The user table keeps its passwords masked.
    const int32_t users = testing::AddDefinition(
        db, "Database Bruker",
        {Typed("Brukernavn", testing::kString, 32), Typed("Passord", testing::kString, 32)});
    for (const int32_t user : {made[4], made[5]}) {
      testing::SetLinks(db, user, users, 0);
      db.Datapointer.Load(user);
      AppendBytes(db,
                  Values().String(user == made[4] ? "ola" : "kari", 32).String("pw", 32).bytes());
    }
    // Two definitions of one name, each linked directly; quotes in every name; a real that a
    // REAL holds only near.
    const int32_t first = testing::AddDefinition(
        db, W("Sære \"navn\""),
        {Typed("A \"sitat\"", testing::kInteger, 4), Typed("pos", testing::kInteger, 4)});
    const int32_t second = testing::AddDefinition(
        db, W("Sære \"navn\""),
        {Field("Tredjedel", kExtended, 10, 24, 20), Field("Tiendel", testing::kReal, 8, 24, 20)});
    db.Datapointer.Load(made[7]);
    testing::AddData(db, kDown, first, Values().Integer(5).Integer(6));
    testing::SetLinks(db, made[7], second, 0);
    db.Datapointer.Load(made[7]);
    AppendBytes(db, Extended(0xAAAAAAAAAAAAAAABu, 0x3FFD) + Values().Real(0.1).bytes());
    odd_parent_ = made[6];
    odd_ = made[7];
  }

  int32_t odd_parent_ = 0, odd_ = 0;
  int32_t first_vare_ = 0;
};

TEST_F(ShopTest, EveryListReadsBackAsExportGivesIt) {
  ASSERT_EQ(Convert("shop.pdb"), kExitOk) << err_.str();
  EXPECT_EQ(err_.str(), "");
  ExpectEveryListAsExported("shop.pdb");

  Converted out(Out());
  // Tables named after their definitions, in the order the walk meets them, one name kept
  // apart; typed columns.
  EXPECT_EQ(out.Rows("SELECT name, table_name, records FROM definitions ORDER BY pos"),
            (std::vector<Json>{{"Vare ÆØÅ", "Vare ÆØÅ", 2},
                               {"Mer vare", "Mer vare", 1},
                               {"Database Bruker", "Database Bruker", 2},
                               {"Sære \"navn\"", "Sære \"navn\" (2)", 1},
                               {"Sære \"navn\"", "Sære \"navn\"", 1}}));
  EXPECT_EQ(out.Columns("Sære \"navn\" (2)"),
            (std::vector<std::string>{"pos", "A \"sitat\"", "pos (2)"}));
  EXPECT_EQ(out.Columns("Sære \"navn\""),
            (std::vector<std::string>{"pos", "Tredjedel", "Tiendel", "Tredjedel (tekst)"}));
  EXPECT_EQ(out.Rows("SELECT typeof(Nr), typeof(Pris), typeof(Aktiv), Dato, Levert, Opphav, "
                     "Kode FROM \"Vare ÆØÅ\" ORDER BY pos"),
            (std::vector<Json>{
                {"integer", "real", "integer", "2024-05-17", "2024-05-17", "æøå Å", "********"},
                {"integer", "real", "integer", "1999-12-31", nullptr, "", "********"}}));
  EXPECT_EQ(out.Rows("SELECT Passord FROM \"Database Bruker\""),
            (std::vector<Json>{{"********"}, {"********"}}));
  // A third a REAL holds only near keeps its shown text; a tenth, the stored value itself,
  // needs none.
  EXPECT_EQ(out.Rows("SELECT \"Tredjedel (tekst)\", Tiendel FROM \"Sære \"\"navn\"\"\""),
            (std::vector<Json>{{"0.33333333333333333334", 0.1}}));
  // Inherited fields come first and say so; the reference itself is listed too.
  EXPECT_EQ(out.Rows("SELECT f.ord, f.name, f.type_name, f.inherited, f.\"column\" FROM fields f "
                     "JOIN definitions d ON d.pos = f.definition WHERE d.name = 'Mer vare' AND "
                     "f.ord IN (1, 3, 10, 11) ORDER BY f.ord"),
            (std::vector<Json>{{1, "Nr", "heltall", 1, "Nr"},
                               {3, "Intern", "heltall", 1, nullptr},
                               {10, "Vare ÆØÅ", "foreldrereferanse", 0, nullptr},
                               {11, "Timer", "desimaltall", 0, "Timer"}}));
  EXPECT_EQ(out.Rows("SELECT \"Timer\", \"Timer (tekst)\" FROM \"Mer vare\""),
            (std::vector<Json>{{nullptr, "NaN"}}));
  EXPECT_EQ(out.Meta("problems"), std::vector<std::string>{"0"});
  EXPECT_EQ(out.Rows("SELECT parent, ord, kind_name, name FROM records WHERE pos = ?1", {odd_}),
            (std::vector<Json>{{odd_parent_, 1, "navn og data", "R"}}));
}

TEST_F(ShopTest, PasswordsAreStoredAsTheFileHoldsThemOnlyWhenAskedFor) {
  ASSERT_EQ(Convert("shop.pdb", {"--passwords"}), kExitOk) << err_.str();
  Converted out(Out());
  EXPECT_EQ(out.Rows("SELECT Passord FROM \"Database Bruker\""),
            (std::vector<Json>{{"pw"}, {"pw"}}));
  EXPECT_EQ(out.Rows("SELECT Kode FROM \"Vare ÆØÅ\" ORDER BY pos"),
            (std::vector<Json>{{"********"}, {"********"}}));
}

TEST_F(ShopTest, ColumnsThatSqlWouldTakeForOneStayApart) {
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachExistingDatabase(db, "shop.pdb"));
  const int32_t clash = testing::AddDefinition(
      db, "records",
      {Typed("Navn", testing::kInteger, 4), Typed("NAVN", testing::kInteger, 4),
       Typed(std::string("nul\0l", 5), testing::kInteger, 4)});
  db.Datapointer.Load(odd_);
  testing::AddData(db, kDown, clash, Values().Integer(1).Integer(2).Integer(3));
  const int32_t internal = testing::AddDefinition(db, "SQLite_master", {});
  testing::AddData(db, kDown, internal, Values());
  ASSERT_EQ(Convert("shop.pdb"), kExitOk) << err_.str();
  Converted out(Out());
  EXPECT_EQ(out.Columns("records (2)"),
            (std::vector<std::string>{"pos", "Navn", "NAVN (2)", "nul?l"}));
  EXPECT_EQ(out.Rows("SELECT table_name FROM definitions WHERE name = 'SQLite_master'"),
            (std::vector<Json>{{"_SQLite_master"}}));
}

TEST_F(ShopTest, ADamagedFileGivesWhatCanBeReadAndListsItsProblems) {
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachExistingDatabase(db, "shop.pdb"));
  const int32_t size = db.AppendPos();
  db.Datapointer.Load(odd_);
  db.Datapointer.Current.SetRight(size + 4096);  // outside the file
  db.Datapointer.Current.SetDataLink(size - 8);  // a block that runs past the end
  db.Datapointer.Save();
  ASSERT_EQ(Convert("shop.pdb"), kExitDamaged);
  EXPECT_NE(err_.str().find("problemene står i tabellen meta"), std::string::npos) << err_.str();
  const std::vector<std::string> problems = CheckLines("shop.pdb");
  ASSERT_GE(problems.size(), 2u);
  Converted out(Out());
  EXPECT_EQ(out.Meta("problem"), problems);
  EXPECT_EQ(out.Meta("problems"), std::vector<std::string>{std::to_string(problems.size())});
  ExpectEveryListAsExported("shop.pdb");
}

// A block that ends after the record's name: the values past it are NULL, as export has them,
// and the record is one of the problems.
TEST_F(ShopTest, ValuesPastTheEndOfTheirBlockAreNull) {
  std::string& bytes = fs_.MutableContents("shop.pdb");
  const auto* record = reinterpret_cast<const uint8_t*>(bytes.data()) + first_vare_;
  const int32_t block = static_cast<int32_t>(DecodeFixed32(record + 40));
  EncodeFixed32(reinterpret_cast<uint8_t*>(bytes.data()) + block, 16 + 4 + 31);
  ASSERT_EQ(Convert("shop.pdb"), kExitDamaged);
  const std::vector<std::string> problems = CheckLines("shop.pdb");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("verdiene går forbi slutten av datablokken"), std::string::npos);
  Converted out(Out());
  EXPECT_EQ(out.Meta("problem"), problems);
  const Json row = RecordFromSqlite(out, first_vare_);
  EXPECT_EQ(row["Nr"], 1);
  EXPECT_TRUE(row["Pris"].is_null() && row["Aktiv"].is_null() && row["Kode"] == "") << row;
  ExpectEveryListAsExported("shop.pdb");
}

TEST_F(ShopTest, TheOutputFileIsNeverHalfWrittenNorWrittenThrough) {
  // Something at OUT stays unless --force; a link there is replaced, its target kept.
  std::ofstream(Out()) << "kept";
  EXPECT_EQ(Convert("shop.pdb"), kExitUsage);
  EXPECT_EQ(err_.str(),
            "lattisan convert: UT finnes fra før (--force erstatter den)\nBruk: lattisan convert "
            "FIL UT [--force] [--passwords]\n");
  EXPECT_EQ(testing::ReadFile(Out()), "kept");
  std::filesystem::remove(Out());
  std::ofstream(Out("target")) << "kept";
  std::filesystem::create_symlink(Out("target"), Out());
  EXPECT_EQ(Convert("shop.pdb", {"--force"}), kExitOk) << err_.str();
  EXPECT_EQ(testing::ReadFile(Out("target")), "kept");
  EXPECT_FALSE(std::filesystem::is_symlink(Out()));
  EXPECT_EQ(Converted(Out()).Meta("problems"), std::vector<std::string>{"0"});
  // A folder that cannot take it: the reason, and nothing left behind.
  EXPECT_EQ(Run({"shop.pdb", Out("no/such/ut.sqlite")}), kExitDamaged);
  EXPECT_EQ(err_.str(), "lattisan convert: kan ikke skrive " + Out("no/such/ut.sqlite") +
                            ": No such file or directory\n");
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    left.insert(entry.path().filename().string());
  }
  EXPECT_EQ(left, (std::set<std::string>{"target", "ut.sqlite"}));
  struct stat info;
  ASSERT_EQ(stat(Out().c_str(), &info), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  // A private file replaced stays private.
  ASSERT_EQ(chmod(Out().c_str(), 0600), 0);
  EXPECT_EQ(Convert("shop.pdb", {"--force"}), kExitOk) << err_.str();
  ASSERT_EQ(stat(Out().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
}

TEST_F(ShopTest, WhatIsNoFileOfTheUsersIsNeverReplaced) {
  // A FIFO or a folder at UT (as a device such as /dev/null would be) stays, --force or not.
  ASSERT_EQ(mkfifo(Out("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(Out("folder"));
  const std::pair<const char*, const char*> cases[] = {
      {"fifo", "Er en FIFO, ikke en vanlig fil"}, {"folder", "Er en mappe, ikke en vanlig fil"}};
  for (const auto& [name, why] : cases) {
    SCOPED_TRACE(name);
    for (const std::vector<Text>& more : {std::vector<Text>{}, std::vector<Text>{"--force"}}) {
      std::vector<Text> args = {"shop.pdb", Out(name)};
      args.insert(args.end(), more.begin(), more.end());
      EXPECT_EQ(Run(args), kExitDamaged);
      EXPECT_EQ(err_.str(), "lattisan convert: kan ikke skrive " + Out(name) + ": " + why + "\n");
    }
  }
  EXPECT_TRUE(std::filesystem::is_fifo(Out("fifo")));
  EXPECT_TRUE(std::filesystem::is_directory(Out("folder")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 2);
}

TEST_F(ConvertTest, NamesReachTheSystemAsUtf8AndTheFileAsUtf8) {
  {
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, W("bøk.pdb")));
  }
  const Text out = W(Out("bø.sqlite"));
  ASSERT_EQ(Run({W("bøk.pdb"), out}), kExitOk) << err_.str();
  ASSERT_TRUE(std::filesystem::exists(Out("bø.sqlite")));
  EXPECT_EQ(Converted(Out("bø.sqlite")).Meta("source"), std::vector<std::string>{"bøk.pdb"});
  // Refused, then replaced with --force, by the same name.
  EXPECT_EQ(Run({W("bøk.pdb"), out}), kExitUsage);
  EXPECT_EQ(Run({W("bøk.pdb"), out, "--force"}), kExitOk) << err_.str();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);
}

// Rows go to SQLite many at a time: full batches, a last short one, and a column that a value
// asks for late, which the rows before it must not take.
TEST_F(ConvertTest, RowsWrittenManyAtATimeKeepTheirPlaces) {
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachNewDatabase(db, "many.pdb"));
  const std::vector<int32_t> made = testing::BuildTree(db, "Definitions\nData\n  Start\n");
  const int32_t series = testing::AddDefinition(
      db, "Serie", {Field("Nr", testing::kInteger, 4, 5), Field("Verdi", testing::kReal, 8, 9, 2)});
  db.Datapointer.Load(made[2]);
  for (int i = 0; i < 150; ++i) {
    const double value = i == 100 ? std::numeric_limits<double>::infinity() : i / 4.0;
    testing::AddData(db, kDown, series, Values().Integer(i).Real(value));
  }
  ASSERT_EQ(Convert("many.pdb"), kExitOk) << err_.str();
  ExpectEveryListAsExported("many.pdb");
  Converted out(Out());
  EXPECT_EQ(out.Rows("SELECT count(*), sum(Nr), count(Verdi), \"Verdi (tekst)\" FROM Serie WHERE "
                     "Nr >= 0 GROUP BY \"Verdi (tekst)\" ORDER BY 4"),
            (std::vector<Json>{{149, 150 * 149 / 2 - 100, 149, nullptr}, {1, 100, 0, "Inf"}}));
}

// A list that mixes more definitions than keep their batches at once: every row still lands.
TEST_F(ConvertTest, AListOfManyDefinitionsKeepsEveryRow) {
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachNewDatabase(db, "mixed.pdb"));
  const std::vector<int32_t> made = testing::BuildTree(db, "Definitions\nData\n  Start\n");
  std::vector<int32_t> kinds;
  for (int i = 0; i < 20; ++i) {
    kinds.push_back(testing::AddDefinition(db, "Type " + std::to_string(i),
                                           {Field("Nr", testing::kInteger, 4, 5)}));
  }
  db.Datapointer.Load(made[2]);
  for (int i = 0; i < 100; ++i) {
    testing::AddData(db, kDown, kinds[static_cast<size_t>(i % 20)], Values().Integer(i));
  }
  ASSERT_EQ(Convert("mixed.pdb"), kExitOk) << err_.str();
  ExpectEveryListAsExported("mixed.pdb");
  Converted out(Out());
  EXPECT_EQ(
      out.Rows("SELECT count(*), sum(records) FROM definitions WHERE table_name LIKE 'Type %'"),
      (std::vector<Json>{{20, 100}}));
}

// Every type's stored value whole, as export gives it, and the indexes a list query needs.
TEST_F(ConvertTest, EveryTypeIsStoredWholeAndListsAreIndexed) {
  DatabaseFile db;
  const std::vector<int32_t> records = testing::MakeEveryTypeDatabase(db, "every.pdb");
  Close(db);
  ASSERT_EQ(Convert("every.pdb"), kExitOk) << err_.str();
  ExpectEveryListAsExported("every.pdb");
  Converted out(Out());
  const auto& fields = testing::EveryTypeFields();
  for (size_t r = 0; r < 2; ++r) {
    for (const testing::EveryTypeField& f : fields) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(r));
      const Json value =
          out.Rows("SELECT " + Quote(f.name) + " FROM Alt WHERE pos = ?1", {records[r]})
              .at(0)
              .at(0);
      if (f.type == kRealType || f.type == kFirstRealType || f.type == kExtendedType) {
        EXPECT_EQ(value.get<double>(), std::strtod(f.text[r].c_str(), nullptr));
        if (f.type != kExtendedType) {
          EXPECT_EQ(testing::Double(value.get<double>()), f.stored[r]);
        }
      } else if (f.typed == testing::Typed::kLiteral && f.type != kYesNoType) {
        EXPECT_EQ(value.get<int64_t>(), std::stoll(f.text[r]));
      } else if (f.type == kYesNoType) {
        EXPECT_EQ(value, f.text[r] == "true" ? 1 : 0);
      } else if (f.typed == testing::Typed::kNull || (f.text[r].empty() && f.type != kStringType)) {
        EXPECT_TRUE(value.is_null());
      } else {
        EXPECT_EQ(value, f.text[r]);
      }
    }
  }
  EXPECT_EQ(out.Rows("SELECT table_name FROM definitions WHERE name = 'Alt'"),
            std::vector<Json>{Json::array({"Alt"})});
  // The plans: a list by its parent through the index, a record of a table by its key.
  const auto plan = [&](const std::string& query) {
    std::string details;
    for (const Json& row : out.Rows("EXPLAIN QUERY PLAN " + query))
      details += row[3].get<std::string>();
    return details;
  };
  EXPECT_THAT(plan("SELECT pos FROM records WHERE parent = 5"),
              ::testing::HasSubstr("records_parent"));
  EXPECT_THAT(plan("SELECT * FROM Alt WHERE pos = 5"), ::testing::HasSubstr("INTEGER PRIMARY KEY"));
}

TEST_F(ConvertTest, RefusedAndUnreadableInputsWriteNothing) {
  fs_.SetContents("zeros.pdb", std::string(4096, '\0'));
  fs_.SetContents("short.pdb", "LATTISAN");
  const testing::ErrorCase cases[] = {
      {"NotADatabase",
       {"zeros.pdb", Out()},
       kExitDamaged,
       "lattisan convert: filen er ingen Lattisan-database: den begynner ikke med en rotpost (se "
       "lattisan check)\n"},
      {"TooShort",
       {"short.pdb", Out()},
       kExitDamaged,
       "lattisan convert: filen er ingen Lattisan-database: den begynner ikke med en rotpost (se "
       "lattisan check)\n"},
      {"NoOutput",
       {"zeros.pdb"},
       kExitUsage,
       "lattisan convert: UT mangler\nBruk: lattisan convert FIL UT [--force] [--passwords]\n"},
      {"ThreeNames",
       {"zeros.pdb", Out(), "x"},
       kExitUsage,
       "lattisan convert: for mange argumenter: x\nBruk: lattisan convert FIL UT [--force] "
       "[--passwords]\n"},
  };
  for (const testing::ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectShortMessage(c);
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_F(ConvertTest, TheDemoPairConverts) {
  SetFileSystemForTesting(nullptr);
  const std::string command = "cd '" + folder_.path().string() + "' && '" +
                              testing::Program("make-demo").string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"demo.pdb", "lenke.pdb"}) {
    SCOPED_TRACE(name);
    const std::string file = folder_.File(name);
    ASSERT_EQ(Convert(file, {"--force"}), kExitOk) << err_.str();
    const std::string said = out_.str();
    ExpectEveryListAsExported(file);
    Converted out(Out());
    EXPECT_EQ(out.Meta("version")[0], "Korvella Lattisan 1.7.1 10.01.2011");
    // The rows of records, which info and check count with the root: the message says so.
    const Json records = out.Rows("SELECT count(*) FROM records")[0][0];
    EXPECT_NE(said.find("Konvertert: " + records.dump() + " poster under roten, "),
              std::string::npos)
        << said;
    EXPECT_EQ(out.Rows("SELECT count(*) FROM links")[0][0], 1);
  }
  fs_.Install();
}

// A file longer than positions reach is converted within them, and meta tells its real size.
TEST_F(ConvertTest, AFileLargerThanPositionsReachKeepsItsRealSizeInMeta) {
  SetFileSystemForTesting(nullptr);
  const std::string command = "cd '" + folder_.path().string() + "' && '" +
                              testing::Program("make-demo").string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string file = folder_.File("demo.pdb");
  constexpr uint64_t kSize = uint64_t{3} << 30;  // sparse: no disk taken
  std::filesystem::resize_file(file, kSize);
  EXPECT_EQ(Convert(file, {"--force"}), kExitDamaged) << err_.str();
  Converted out(Out());
  EXPECT_EQ(out.Meta("size"), std::vector<std::string>{std::to_string(kSize)});
  EXPECT_EQ(out.Meta("records"), std::vector<std::string>{"50"});
  fs_.Install();
}

// recover writes convert's file: the same rows for what the links reach, and what only the scan
// finds with its values.
class RecoverTest : public ShopTest {
 protected:
  int Recover(const std::vector<Text>& args) {
    out_.str("");
    err_.str("");
    return RecoverCommand(args, out_, err_);
  }

  // Every row of every table but meta, by table, the column found left out.
  static std::map<std::string, std::vector<Json>> Tables(Converted& file) {
    std::map<std::string, std::vector<Json>> tables;
    for (const Json& table : file.Rows("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                       "name <> 'meta'")) {
      const std::string name = table[0];
      std::string columns;
      for (const std::string& column : file.Columns(name)) {
        if (column == "found") continue;
        columns += (columns.empty() ? "" : ", ") + Quote(column);
      }
      tables[name] = file.Rows("SELECT " + columns + " FROM " + Quote(name) + " ORDER BY 1, 2");
    }
    return tables;
  }
};

TEST_F(RecoverTest, AnUndamagedFileGivesConvertsRowsAllReachedByLink) {
  ASSERT_EQ(Convert("shop.pdb"), kExitOk) << err_.str();
  ASSERT_EQ(Recover({"shop.pdb", Out("rec.sqlite")}), kExitOk) << err_.str();
  Converted converted(Out());
  Converted recovered(Out("rec.sqlite"));
  EXPECT_EQ(Tables(recovered), Tables(converted));
  EXPECT_EQ(recovered.Rows("SELECT DISTINCT found FROM records"), std::vector<Json>{{"link"}});
  EXPECT_EQ(recovered.Meta("found_scan"), std::vector<std::string>{"0"});
  EXPECT_EQ(recovered.Meta("records"), converted.Meta("records"));
  // The passwords as stored only when asked for, as convert gives them.
  ASSERT_EQ(Convert("shop.pdb", {"--force", "--passwords"}), kExitOk) << err_.str();
  ASSERT_EQ(Recover({"shop.pdb", Out("rec.sqlite"), "--force", "--passwords"}), kExitOk)
      << err_.str();
  Converted shown(Out());
  Converted recovered_shown(Out("rec.sqlite"));
  EXPECT_EQ(Tables(recovered_shown), Tables(shown));
  EXPECT_NE(Tables(recovered_shown), Tables(recovered));
}

TEST_F(RecoverTest, WhatOnlyTheScanFindsKeepsItsValuesAndItsPlace) {
  ASSERT_EQ(Convert("shop.pdb"), kExitOk) << err_.str();
  Converted original(Out());
  std::map<std::string, std::vector<Json>> expected = Tables(original);
  // The second record below "Merknad" zeroed, and the head link of "Definitions" cut: the
  // third record and every definition are reached by no link.
  std::string& bytes = fs_.MutableContents("shop.pdb");
  const std::vector<Json> merknad = original.Rows(
      "SELECT pos FROM records WHERE parent = (SELECT pos FROM records WHERE name = 'Data') "
      "ORDER BY ord");
  ASSERT_EQ(merknad.size(), 4u);
  const int64_t zeroed = merknad[2][0];
  bytes.replace(static_cast<size_t>(zeroed), kPointerRecordSize, kPointerRecordSize, '\0');
  const int64_t definitions =
      original.Rows("SELECT pos FROM records WHERE name = 'Definitions'")[0][0];
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(definitions) + 20 + i] = '\0';

  ASSERT_EQ(Recover({"shop.pdb", Out("rec.sqlite")}), kExitOk) << err_.str();
  Converted recovered(Out("rec.sqlite"));
  // Every value row of the original but the zeroed record's.
  for (const Json& table : original.Rows("SELECT \"table\" FROM definitions WHERE \"table\" IS "
                                         "NOT NULL")) {
    std::vector<Json> rows;
    for (const Json& row : expected[table[0]]) {
      if (row[0] != zeroed) rows.push_back(row);
    }
    EXPECT_EQ(Tables(recovered)[table[0]], rows) << table[0];
  }
  // The record after the lost one follows the one before it; the definitions hang where they
  // did.
  EXPECT_EQ(
      recovered.Rows("SELECT pos, ord, found FROM records WHERE parent = (SELECT pos FROM "
                     "records WHERE name = 'Data') ORDER BY ord"),
      (std::vector<Json>{
          {merknad[0][0], 1, "link"}, {merknad[1][0], 2, "link"}, {merknad[3][0], 3, "scan"}}));
  EXPECT_EQ(recovered.Rows("SELECT count(*) FROM records WHERE found = 'scan' AND parent = ?1",
                           {definitions})[0][0],
            original.Rows("SELECT count(*) FROM records WHERE parent = ?1", {definitions})[0][0]);
  EXPECT_EQ(recovered.Meta("unplaced"), std::vector<std::string>{"0"});
}

TEST_F(RecoverTest, RefusedOutputsWriteNothing) {
  fs_.SetContents("zeros.pdb", std::string(4096, '\0'));
  std::ofstream(Out("taken.pdb")) << "x";
  const std::string usage = "Bruk: " + std::string(kRecoverCommand.usage) + "\n";
  const testing::ErrorCase cases[] = {
      {"NeitherSqliteNorPdb",
       {"shop.pdb", Out("ut.txt")},
       kExitUsage,
       "lattisan recover: UT må ende på .sqlite eller .pdb\n"},
      {"ExistingWithoutForce",
       {"shop.pdb", Out("taken.pdb")},
       kExitUsage,
       "lattisan recover: UT finnes fra før (--force erstatter den)\n"},
      {"NoRecordAtAll",
       {"zeros.pdb", Out("ut.pdb")},
       kExitDamaged,
       "lattisan recover: filen er ingen database: den holder ingen pekerpost\n"},
  };
  for (const testing::ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Recover(c.args), c.status);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), c.message + std::string(c.status == kExitUsage ? usage : ""));
  }
  EXPECT_EQ(
      std::vector<std::filesystem::path>(std::filesystem::directory_iterator(folder_.path()), {}),
      std::vector<std::filesystem::path>{Out("taken.pdb")});
}

}  // namespace
}  // namespace lat

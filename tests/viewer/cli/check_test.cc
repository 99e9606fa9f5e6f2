#include "viewer/cli/check.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

#include "common/text.h"
#include "data/file_check.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/skeleton.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

using testing::Field;
using testing::Values;

// Offsets of the fields a damage changes.
namespace at {
constexpr size_t kLength = 0, kUp = 8, kDown = 12, kLeft = 16, kRight = 20, kPrefixLink = 32,
                 kDataLink = 40, kSourceLink = 44, kDefinitionLink = 52, kContentKind = 64,
                 kHeaderLink = 68, kAltHeaderLink = 100;
}  // namespace at

// The positions of shop.pdb: the root, "System" > "Version" > "1.0", "Definitions", the
// definitions "Vare" (inheriting from "Basis") and "Basis", and "Data" > "Varer" (two records
// of Vare to its right), "Tom" and "Lenke" (a link to another file). 13 records in all.
struct Shop {
  int32_t system, version, line, definitions, data, varer, tom, lenke;
  int32_t vare, basis, x1, x2;
  int32_t size;

  int32_t Get(const std::string& bytes, int32_t pos, size_t offset) const {
    return static_cast<int32_t>(
        DecodeFixed32(reinterpret_cast<const uint8_t*>(bytes.data()) + pos + offset));
  }
};

void Put32(std::string& bytes, int64_t at, int32_t value) {
  EncodeFixed32(reinterpret_cast<uint8_t*>(bytes.data()) + at, static_cast<uint32_t>(value));
}

class CheckTest : public testing::CommandTest<CheckCommand> {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, "shop.pdb"));
    const std::vector<int32_t> made = testing::BuildTree(
        db, "System\n  Version\n    1.0\nDefinitions\nData\n  Varer\n  Tom\n  Lenke\n");
    int32_t* const outline[] = {&shop_.system, &shop_.version, &shop_.line, &shop_.definitions,
                                &shop_.data,   &shop_.varer,   &shop_.tom,  &shop_.lenke};
    for (size_t i = 0; i < made.size(); ++i) *outline[i] = made[i];
    shop_.basis = testing::AddDefinition(db, "Basis", {Field("Nr", testing::kInteger, 4, 5)});
    shop_.vare = testing::AddDefinition(
        db, "Vare", {Field("Basis", 0, 0, 0), Field("Navn", testing::kString, 21, 12)});
    db.Datapointer.Load(shop_.varer);
    shop_.x1 = testing::AddData(db, kRight, shop_.vare, Values().Integer(1).String(W("Øl"), 21));
    shop_.x2 = testing::AddData(db, kDown, shop_.vare, Values().Integer(2).String("Te", 21));
    testing::MakeLink(db, shop_.lenke, "gone.pdb", 0);
    shop_.size = static_cast<int32_t>(fs_.Contents("shop.pdb").size());
  }

  std::string& Bytes() { return fs_.MutableContents("shop.pdb"); }

  Shop shop_{};
};

std::string N(int64_t value) {
  return std::to_string(value);
}

TEST_F(CheckTest, AWholeFileHasNoProblem) {
  const std::string before = fs_.Contents("shop.pdb");
  EXPECT_EQ(Run({"shop.pdb"}), kExitOk);
  EXPECT_EQ(out_.str(), "Sjekket 13 poster: ingen problemer funnet.\n");
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(fs_.Contents("shop.pdb"), before);
}

TEST_F(CheckTest, TheSkeletonOfANewDatabaseHasNoProblem) {
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachNewDatabase(db, "new.pdb"));
  BuildSkeleton(db, true);
  EXPECT_EQ(Run({"new.pdb"}), kExitOk);
  EXPECT_EQ(out_.str(), "Sjekket 37 poster: ingen problemer funnet.\n");
}

struct DamageCase {
  const char* name;
  std::function<void(const Shop&, std::string&)> damage;
  std::function<std::string(const Shop&)> report;  // the problem lines
  int visited;
  int unreached = 0;  // pointer records no link reaches any more
};

class CheckDamageTest : public CheckTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(CheckDamageTest, ReportsTheProblemWithItsPosition) {
  GetParam().damage(shop_, Bytes());
  const std::string damaged = fs_.Contents("shop.pdb");
  EXPECT_EQ(Run({"shop.pdb"}), kExitDamaged);
  const std::string report = GetParam().report(shop_);
  const size_t problems = static_cast<size_t>(std::count(report.begin(), report.end(), '\n'));
  EXPECT_EQ(out_.str(),
            report + "Sjekket " + N(GetParam().visited) + " poster: " + N(problems) +
                (problems == 1 ? " problem" : " problemer") + " funnet.\n" +
                (GetParam().unreached == 0 ? "" : UnreachedSummary(GetParam().unreached) + "\n"));
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(fs_.Contents("shop.pdb"), damaged);
}

// The data block of a record, from its DataLink in the file.
int32_t Block(const Shop& s, const std::string& bytes, int32_t pos) {
  return s.Get(bytes, pos, at::kDataLink);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, CheckDamageTest,
    ::testing::Values(
        DamageCase{
            "DownPastTheEnd",
            [](const Shop& s, std::string& b) { Put32(b, s.tom + at::kDown, s.size + 1000); },
            [](const Shop& s) {
              return N(s.tom) + ": Down " + N(s.size + 1000) + ": peker utenfor filen (" +
                     N(s.size) + " byte)\n";
            },
            12, 1},
        DamageCase{"NegativeRight",
                   [](const Shop& s, std::string& b) { Put32(b, s.varer + at::kRight, -256); },
                   [](const Shop& s) {
                     return N(s.varer) + ": Right -256: peker utenfor filen (" + N(s.size) +
                            " byte)\n";
                   },
                   11, 2},
        DamageCase{"DownIntoAHeaderRecord",
                   [](const Shop& s, std::string& b) {
                     Put32(b, s.tom + at::kDown, s.Get(b, s.tom, at::kHeaderLink));
                   },
                   [](const Shop& s) {
                     return N(s.tom) + ": Down " + N(s.tom + 256) +
                            ": peker ikke på en pekerpost\n";
                   },
                   12, 1},
        DamageCase{"UpDoesNotPointBack",
                   [](const Shop& s, std::string& b) { Put32(b, s.lenke + at::kUp, s.varer); },
                   [](const Shop& s) {
                     return N(s.tom) + ": Down " + N(s.lenke) + ": " + N(s.lenke) + " har Up " +
                            N(s.varer) + ", ikke " + N(s.tom) + "\n";
                   },
                   13},
        DamageCase{"LeftDoesNotPointBack",
                   [](const Shop& s, std::string& b) { Put32(b, s.x1 + at::kLeft, s.tom); },
                   [](const Shop& s) {
                     return N(s.varer) + ": Right " + N(s.x1) + ": " + N(s.x1) + " har Left " +
                            N(s.tom) + ", ikke " + N(s.varer) + "\n";
                   },
                   13},
        DamageCase{"StrayLeftLink",
                   [](const Shop& s, std::string& b) { Put32(b, s.x2 + at::kLeft, s.tom); },
                   [](const Shop& s) {
                     return N(s.x2) + ": Left " + N(s.tom) + ": " + N(s.tom) +
                            " har Right 0, ikke " + N(s.x2) + "\n";
                   },
                   13},
        DamageCase{"ARingInAList",
                   [](const Shop& s, std::string& b) { Put32(b, s.x2 + at::kDown, s.x1); },
                   [](const Shop& s) {
                     return N(s.x2) + ": Down " + N(s.x1) +
                            ": fører til en post som alt er nådd (løkke)\n";
                   },
                   13},
        DamageCase{"RootWithoutItsMagic", [](const Shop&, std::string& b) { b[110] ^= 1; },
                   [](const Shop&) {
                     return std::string(
                         "0: roten mangler kjennetegnet LATTISAN-POINTER-RECORD-H050962; filen "
                         "leses, men skrives aldri\n");
                   },
                   13},
        DamageCase{"RootWithoutItsLength",
                   [](const Shop&, std::string& b) { Put32(b, at::kLength, 0); },
                   [](const Shop&) {
                     return std::string("0: roten er ikke en pekerpost (Length 0, Pos 0)\n");
                   },
                   13},
        DamageCase{
            "HeaderOfTheWrongLength",
            [](const Shop& s, std::string& b) { Put32(b, s.Get(b, s.tom, at::kHeaderLink), 300); },
            [](const Shop& s) {
              return N(s.tom) + ": HeaderLink " + N(s.tom + 256) +
                     ": hodeposten har lengde 300, ikke 264\n";
            },
            13},
        DamageCase{"HeaderRunsPastTheEnd",
                   [](const Shop& s, std::string& b) {
                     Put32(b, s.size - 200, 264);  // in a part of the link's data never read
                     Put32(b, s.tom + at::kHeaderLink, s.size - 200);
                   },
                   [](const Shop& s) {
                     return N(s.tom) + ": HeaderLink " + N(s.size - 200) +
                            ": hodeposten går forbi slutten av filen\n";
                   },
                   13},
        DamageCase{
            "AltHeaderOutside",
            [](const Shop& s, std::string& b) { Put32(b, s.tom + at::kAltHeaderLink, s.size); },
            [](const Shop& s) {
              return N(s.tom) + ": AltHeaderLink " + N(s.size) + ": peker utenfor filen (" +
                     N(s.size) + " byte)\n";
            },
            13},
        DamageCase{"PairValueIsNoHeaderRecord",
                   [](const Shop& s, std::string& b) {
                     Put32(b, s.tom + at::kContentKind, 64);
                     Put32(b, s.tom + at::kDataLink, Block(s, b, s.x1));
                   },
                   [](const Shop& s) {
                     return N(s.tom) + ": DataLink " + N(s.x1 + 256) +
                            ": hodeposten har lengde 41, ikke 264\n";
                   },
                   13},
        DamageCase{"BlockShorterThanItsHeader",
                   [](const Shop& s, std::string& b) { Put32(b, Block(s, b, s.x1), 8); },
                   [](const Shop& s) {
                     return N(s.x1) + ": DataLink " + N(s.x1 + 256) +
                            ": datablokken har lengde 8, under 16\n";
                   },
                   13},
        DamageCase{"BlockShorterThanItsValues",
                   [](const Shop& s, std::string& b) { Put32(b, Block(s, b, s.x1), 16 + 10); },
                   [](const Shop& s) {
                     return N(s.x1) + ": DataLink " + N(s.x1 + 256) +
                            ": verdiene går forbi slutten av datablokken: den har 10 byte "
                            "verdier, definisjonen 25\n";
                   },
                   13},
        DamageCase{"BlockRunsPastTheEnd",
                   [](const Shop& s, std::string& b) { Put32(b, Block(s, b, s.x2), s.size); },
                   [](const Shop& s) {
                     return N(s.x2) + ": DataLink " + N(s.x2 + 256) + ": datablokken på " +
                            N(s.size) + " byte går forbi slutten av filen\n";
                   },
                   13},
        DamageCase{"PrefixOutside",
                   [](const Shop& s, std::string& b) { Put32(b, s.x1 + at::kPrefixLink, -1); },
                   [](const Shop& s) {
                     return N(s.x1) + ": PrefixLink -1: peker utenfor filen (" + N(s.size) +
                            " byte)\n";
                   },
                   13},
        DamageCase{
            "SourceLinkIntoARecord",
            [](const Shop& s, std::string& b) { Put32(b, s.tom + at::kSourceLink, s.tom + 8); },
            [](const Shop& s) {
              return N(s.tom) + ": SourceLink " + N(s.tom + 8) + ": peker ikke på en pekerpost\n";
            },
            13},
        DamageCase{
            "DefinitionLinkToAPlainRecord",
            [](const Shop& s, std::string& b) { Put32(b, s.x2 + at::kDefinitionLink, s.tom); },
            [](const Shop& s) {
              return N(s.x2) + ": DefinitionLink " + N(s.tom) +
                     ": definisjonen «Tom» finnes ikke\n";
            },
            13},
        DamageCase{"DefinitionLinkOutside",
                   [](const Shop& s, std::string& b) {
                     Put32(b, s.x1 + at::kDefinitionLink, s.size);
                     Put32(b, s.x2 + at::kDefinitionLink, s.size);
                   },
                   [](const Shop& s) {
                     const std::string what = ": DefinitionLink " + N(s.size) +
                                              ": peker utenfor filen (" + N(s.size) + " byte)\n";
                     return N(s.x1) + what + N(s.x2) + what;
                   },
                   13},
        DamageCase{"ValueLengthOff",
                   [](const Shop& s, std::string& b) { Put32(b, Block(s, b, s.vare) + 4, 22); },
                   [](const Shop& s) {
                     return N(s.vare) + ": DataLink " + N(s.vare + 520) +
                            ": definisjonen har ValueLength 22, men feltene har 21 byte\n";
                   },
                   13},
        DamageCase{"FieldCountOff",
                   [](const Shop& s, std::string& b) {
                     b[static_cast<size_t>(Block(s, b, s.basis) + 8)] = 3;
                   },
                   [](const Shop& s) {
                     return N(s.basis) + ": DataLink " + N(s.basis + 520) +
                            ": definisjonen har Length 80, men 3 felt gir 208\n";
                   },
                   13},
        DamageCase{"InheritsWithoutAReference",
                   [](const Shop& s, std::string& b) {
                     b[static_cast<size_t>(Block(s, b, s.basis) + 10)] = 1;
                   },
                   [](const Shop& s) {
                     return N(s.basis) + ": DataLink " + N(s.basis + 520) +
                            ": definisjonen har Inherits 1, men 0 foreldrereferanser\n";
                   },
                   13},
        DamageCase{"InheritsButTheReferenceIsNotFirst",
                   [](const Shop& s, std::string& b) {  // Vare's two fields change types
                     const int32_t block = Block(s, b, s.vare);
                     b[static_cast<size_t>(block + 16 + 2)] = 16;
                     b[static_cast<size_t>(block + 16 + 64 + 2)] = 0;
                   },
                   [](const Shop& s) {
                     return N(s.vare) + ": DataLink " + N(s.vare + 520) +
                            ": definisjonen arver, men første felt er ingen foreldrereferanse\n";
                   },
                   13},
        DamageCase{"ParentMissing",
                   [](const Shop& s, std::string& b) {
                     b[static_cast<size_t>(s.Get(b, s.basis, at::kHeaderLink) + 9)] = 'b';
                   },
                   [](const Shop& s) {
                     return N(s.vare) + ": foreldredefinisjonen «Basis» finnes ikke\n";
                   },
                   13},
        DamageCase{"InheritanceInARing",
                   [](const Shop& s, std::string& b) {  // Basis now inherits from Vare
                     const int32_t block = Block(s, b, s.basis);
                     b[static_cast<size_t>(block + 10)] = 1;
                     b[static_cast<size_t>(block + 16 + 2)] = 0;
                     b.replace(static_cast<size_t>(block + 16 + 12), 5, "\x04Vare");
                   },
                   [](const Shop& s) {
                     const std::string what =
                         ": DefinitionLink " + N(s.vare) +
                         ": definisjonen «Vare» kan ikke lastes (arven går i ring eller har over "
                         "255 felt)\n";
                     return N(s.x1) + what + N(s.x2) + what;
                   },
                   13}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST_F(CheckTest, AFileTooShortForItsRoot) {
  for (const std::string& bytes : {std::string(), std::string(100, '\0')}) {
    fs_.SetContents("short.pdb", bytes);
    EXPECT_EQ(Run({"short.pdb"}), kExitDamaged);
    EXPECT_EQ(out_.str(), "0: filen er for kort for roten (" + N(bytes.size()) +
                              " byte)\nSjekket 0 poster: 1 problem funnet.\n");
  }
}

TEST_F(CheckTest, UsageAndOpenErrors) {
  EXPECT_EQ(Run({"shop.pdb", "--depth", "0"}), kExitUsage);
  EXPECT_EQ(err_.str(), "lattisan check: ukjent valg: --depth\nBruk: lattisan check FIL...\n");
  EXPECT_EQ(Run({"missing.pdb"}), kExitCannotOpen);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "Kan ikke åpne databasen missing.pdb: Filen fins ikke\n");
}

}  // namespace
}  // namespace lat

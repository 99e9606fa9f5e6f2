#include "latapi/values.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/felles.h"
#include "tests/latapi/definition_fixture.h"

namespace lat {
namespace {

std::string F64(double v) {
  std::string bytes(8, '\0');
  EncodeDouble(reinterpret_cast<uint8_t*>(bytes.data()), v);
  return bytes;
}

ValueBytes Bytes(const std::string& bytes) {
  ValueBytes value{};
  std::memcpy(value.data(), bytes.data(), std::min(bytes.size(), value.size()));
  return value;
}

struct FormatCase {
  FieldSpec spec;
  std::string bytes;
  std::string row;
  bool added;  // the summary takes `row`; otherwise it shows nothing
  std::string_view definition = {};
};

TEST(FormatFieldValue, EveryTypeInBothStyles) {
  SetClockForTesting([] { return EncodeDateTime({2026, 12, 24, 10, 0, 0}); });
  const std::string secret = Str("hemmelig", 32);
  const FormatCase cases[] = {
      {{"i", 1, 1}, "\xFF", "255", true},
      {{"i", 4, 4}, "\xFF\xFF\xFF\xFF", "-1", true},
      {{"i", 6, 2}, "\x34\x12", "4660", true},
      {{"r", 7, 8, 8, 2}, F64(3.14159), "    3.14", true},
      {{"r", 8, 8, 8, 0}, F64(3.14159), "       3", true},
      {{"r", 8, 8, 0, 1}, F64(-0.25), "-0.3", true},
      {{"r", 7, 8, 4, 1}, F64(NAN), " NaN", true},
      {{"r", 7, 8, 0, 1}, F64(-INFINITY), "-Inf", true},
      {{"x", 9, 10, 6, 2}, std::string(7, '\0') + std::string("\xA0\x00\x40", 3), "  2.50", true},
      {{"x", 9, 10, 0, 0}, std::string(8, '\xFF') + "\x3E\x40", "18446744073709551615", true},
      {{"s", 16, 10}, Str("abc", 10), "abc", true},
      {{"s", 16, 10}, Str("", 10), "", false},
      {{"s", 27, 4},
       "\xC8"
       "abcdef",
       "abc",
       true},  // a length byte past string[3]
      {{"s", 29, 4}, Str("de", 4), "de", true},
      {{"s", 30, 256}, std::string(1, '\xFF') + std::string(255, 'z'), std::string(255, 'z'), true},
      {{"p", 28, 10}, Str("pin", 10), "********", true},
      {{"p", 28, 10}, Str("", 10), "********", false},
      {{"o", 31, 10}, Str("bl\x86", 10), W("blå"), true},
      {{"b", 32, 1}, "\x02", "Ja", true},
      {{"b", 32, 1}, std::string(1, '\0'), "Nei", true},
      {{"m", 36, 4}, "\x10\x20\0\0", "", true},
      {{"m", 36, 4}, std::string(4, '\0'), "", false},
      {{"d", 40, 4}, "\x05\x03\x14\x07", "05.03.07", true},
      {{"d", 40, 4}, std::string(4, '\0'), "24.12.2026", true},  // no date reads as today
      {{"t", 43, 8}, F64(EncodeDateTime({2007, 3, 5, 12, 0, 0})), "05.03.2007", true},
      // The date part, not the time rounded into the next day.
      {{"t", 43, 8},
       F64(EncodeDateTime({2007, 3, 5, 23, 59, 59}) + 0.6 / 86400),
       "05.03.2007",
       true},
      {{"t", 43, 8}, F64(-0.9999999), "30.12.1899", true},
      {{"t", 43, 8}, F64(2958465.99999999), "31.12.9999", true},
      {{"t", 43, 8}, F64(NAN), "?", true},
      {{"t", 43, 8}, F64(1e300), "?", true},
      {{"n", 0, 4}, I32(7), "", false},
      {{"u", 10, 4}, I32(7), "", false},
      {{"u", 33, 4}, I32(7), "", false},
      {{"u", 44, 4}, I32(7), "", false},
      {{"u", 999, 4}, I32(7), "", false},
      {{"s", 16, 5000}, Str("big", 10), "", false},
      // The user table's passwords are never shown in the clear.
      {{"Passord", 16, 32}, secret, "********", true, kUserTableDefinition},
      {{"Passord", 16, 32}, Str("", 32), "********", false, kUserTableDefinition},
      {{"Passord", 16, 32}, secret, "hemmelig", true, "Annen"},
      {{"Brukernavn", 16, 32}, secret, "hemmelig", true, kUserTableDefinition},
  };
  for (const FormatCase& c : cases) {
    const FieldDefinition entry = Field(c.spec);
    const ValueBytes value = Bytes(c.bytes);
    SCOPED_TRACE(::testing::Message() << "type " << c.spec.type << " " << c.row);
    bool added = !c.added;
    EXPECT_EQ(FormatFieldValue(entry, value, FormatStyle::kRow, c.definition, &added), c.row);
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(FormatFieldValue(entry, value, FormatStyle::kSummary, c.definition),
              c.added ? c.row : "");
  }
  SetClockForTesting({});
}

using ValuesTest = DefinitionFixture;

TEST_F(ValuesTest, SummaryJoinsShownValues) {
  const int32_t def = Define("S", {{"tom", 16, 8},
                                   {"skjult", 5, 4, 0, 0, 0, 1},
                                   {"sju", 5, 4},
                                   {"annet", 44, 2},
                                   {"tekst", 16, 4}});
  AddRecord(def, Str("", 8) + I32(99) + I32(7) + "zz" + Str("ok", 4));
  EXPECT_EQ(RecordSummary(db()), ", 7, ok");

  AddRecord(def, Str("", 8) + I32(99) + I32(7));
  EXPECT_EQ(RecordSummary(db()), ", 7") << "a short block reads as zeros";

  std::string many;
  for (int i = 0; i < 80; ++i) many += Str("abcd", 5);
  std::vector<FieldSpec> fields(80, FieldSpec{"f", 16, 5});
  BeginDefinition(db(), "Lang");
  for (const FieldSpec& spec : fields) AddField(db(), Field(spec));
  EndDefinition(db());
  AddRecord(cursor().Current.Pos(), many);
  const Text summary = RecordSummary(db());
  EXPECT_EQ(summary.size(), 255u);
  EXPECT_EQ(summary.substr(0, 12), "abcd, abcd, ");
}

TEST_F(ValuesTest, LoadedSummaryAppendsToTheText) {
  // The one-byte integer is read as four bytes: the string before it must leave zeros behind.
  const int32_t def = Define("K", {{"s", 16, 8}, {"i", 1, 1}, {"j", 5, 4}});
  AddRecord(def, Str("abcdefg", 8) + "\x05" + I32(-3));
  ASSERT_EQ(LoadDefinitionOfCurrent(db()), 0);
  Text text = "42 2 ";
  AppendLoadedSummary(db(), &text);
  EXPECT_EQ(text, "42 2 abcdefg, 5, -3");

  std::vector<FieldSpec> fields(80, FieldSpec{"f", 16, 5});
  BeginDefinition(db(), "Lang");
  for (const FieldSpec& spec : fields) AddField(db(), Field(spec));
  EndDefinition(db());
  std::string many;
  for (int i = 0; i < 80; ++i) many += Str("abcd", 5);
  AddRecord(cursor().Current.Pos(), many);
  ASSERT_EQ(LoadDefinitionOfCurrent(db()), 0);
  text = "prefix";
  AppendLoadedSummary(db(), &text);
  EXPECT_EQ(text.size(), 6u + 255u) << "the summary is cut, not what came before it";
}

TEST_F(ValuesTest, SummaryWithoutDefinition) {
  const Text missing = "** DEFINISJON-DATA IKKE HENTET **";
  cursor().Load(data_);
  EXPECT_EQ(RecordSummary(db()), missing);
  AddRecord(testing::AddBelow(db(), "Ikke en definisjon"), I32(7));
  EXPECT_EQ(RecordSummary(db()), missing);
}

TEST_F(ValuesTest, WalkVisitsShownEntriesWithTheirValues) {
  const int32_t def = Define(
      "W",
      {Parent("Borte"), {"a", 5, 4}, {"h", 16, 6, 0, 0, 0, 1}, {"big", 16, 5000}, {"b", 5, 4}});
  AddRecord(def, I32(1) + Str("skjul", 6) + std::string(5000, 'x') + I32(2));
  ASSERT_EQ(LoadDefinitionOfCurrent(db()), 0);
  std::vector<Text> seen;
  WalkShownValues(db(), [&](const FieldDefinition& entry, const ValueLayout::Value& value) {
    seen.push_back(entry.FieldName() + "=" + FormatShownValue(entry, value, FormatStyle::kRow));
  });
  EXPECT_EQ(seen, (std::vector<Text>{"a=1", "big=", "b=2"}));
}

// What a field consumes is its StorageLength, whatever its type shows of it: an integer shows
// its first four bytes, a yes/no field its first byte, and an extended real of fewer than ten
// bytes reads zeros for the rest, never the bytes of the field after it.
TEST_F(ValuesTest, StorageLengthOtherThanTheTypesWidth) {
  const int32_t def =
      Define("L", {{"i8", 3, 8}, {"b2", 32, 2}, {"x8", 9, 8, 6, 2}, {"etter", 5, 4}});
  const std::string bytes = I32(7) + "\x01\x02\x03\x04" + std::string("\0\x01", 2) +
                            std::string(7, '\0') + "\xA0" + I32(0x4000);
  AddRecord(def, bytes);
  EXPECT_EQ(RecordSummary(db()), "7, Nei,   0.00, 16384");
  ASSERT_EQ(LoadDefinitionOfCurrent(db()), 0);
  std::vector<Text> seen;
  WalkShownValues(db(), [&](const FieldDefinition& entry, const ValueLayout::Value& value) {
    seen.push_back(FormatShownValue(entry, value, FormatStyle::kRow));
  });
  EXPECT_EQ(seen, (std::vector<Text>{"7", "Nei", "  0.00", "16384"}));
}

// A value that reaches past the end of its record's data block is none of the record's (the
// next record's bytes lie there): it shows as nothing, in the summary and in the walk alike.
TEST_F(ValuesTest, ValuesPastTheEndOfTheBlockShowAsNothing) {
  const int32_t def = Define("P", {{"a", 5, 4}, {"s", 16, 8}, {"b", 5, 4}});
  const struct {
    const char* name;
    int32_t length;  // the block's stored Length; -1 as written, 0 no block at all
    Text summary;
    std::vector<Text> row;
  } cases[] = {{"whole", -1, "1, abc, 2", {"1", "abc", "2"}},
               {"ends after a", 16 + 4, "1", {"1", "", ""}},
               {"ends inside s", 16 + 4 + 3, "1", {"1", "", ""}},
               {"ends after s", 16 + 12, "1, abc", {"1", "abc", ""}},
               {"shorter than its header", 8, "", {"", "", ""}},
               {"no block", 0, "", {"", "", ""}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t record = AddRecord(def, I32(1) + Str("abc", 8) + I32(2));
    AddRecord(def, I32(5) + Str("next", 8) + I32(6));  // its bytes follow the block
    cursor().Load(record);
    auto* bytes = reinterpret_cast<uint8_t*>(file().data());
    if (c.length == 0) EncodeFixed32(bytes + record + 40, 0);  // DataLink
    if (c.length > 0) EncodeFixed32(bytes + cursor().Current.DataLink(), c.length);
    cursor().Load(record);
    EXPECT_EQ(RecordSummary(db()), c.summary);
    ASSERT_EQ(LoadDefinitionOfCurrent(db()), 0);
    std::vector<Text> row;
    WalkShownValues(db(), [&](const FieldDefinition& entry, const ValueLayout::Value& value) {
      row.push_back(FormatShownValue(entry, value, FormatStyle::kRow));
    });
    EXPECT_EQ(row, c.row);
  }
}

TEST_F(ValuesTest, ReadFieldValue) {
  ValueBuffer().fill(0xAA);
  EXPECT_EQ(ReadFieldValue(db(), 0), -1);
  EXPECT_EQ(ValueBuffer(), ValueBytes{});

  const int32_t def = Define("R", {{"a", 16, 8}});
  AddRecord(def, "\x03xy");  // the file ends after three of the eight bytes
  ASSERT_EQ(LoadDefinitionOfCurrent(db()), 0);
  ValueBuffer().fill(0xAA);
  ASSERT_GE(StartValueWalk(db()), 1);
  EXPECT_EQ(ReadFieldValue(db(), 0), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ValueBuffer().data()), 9),
            std::string("\x03xy\0\0\0\0\0\0", 9));
  EXPECT_EQ(ReadFieldValue(db(), 1), -1) << "past the entries";
}

TEST_F(ValuesTest, WalkLeavesWhatEachReadLeaves) {
  const int32_t def =
      Define("V", {{"s", 16, 8}, {"h", 16, 3, 0, 0, 0, 1}, {"i", 1, 1}, {"n", 5, 4}});
  AddRecord(def, Str("abcdefg", 8) + Str("zz", 3) + "\x05" + I32(-3));
  ASSERT_EQ(LoadDefinitionOfCurrent(db()), 0);
  std::vector<std::string> seen;
  WalkShownValues(db(), [&](const FieldDefinition&, const ValueLayout::Value&) {
    seen.push_back(std::string(reinterpret_cast<const char*>(HeldValue().data()), 9) + "/" +
                   std::to_string(db().BytesDone));
    ValueBuffer().fill(0xEE);  // the next value must not keep any of this
  });
  using namespace std::string_literals;
  EXPECT_EQ(seen,
            (std::vector<std::string>{"\x07"
                                      "abcdefg\0/8"s,
                                      "\x05\0\0\0\0\0\0\0\0/1"s, "\xFD\xFF\xFF\xFF\0\0\0\0\0/4"s}));
  EXPECT_EQ(db().LastError, 0);
}

TEST_F(ValuesTest, UserTablePasswordIsMasked) {
  const int32_t def = Define(kUserTableDefinition,
                             {{"Brukernavn", 16, 32}, {"Passord", 16, 32}, {"Bruker ID", 5, 4}});
  AddRecord(def, Str("kari", 32) + Str("hemmelig", 32) + I32(3));
  EXPECT_EQ(RecordSummary(db()), "kari, ********, 3");
  std::vector<Text> row;
  WalkShownValues(db(), [&](const FieldDefinition& entry, const ValueLayout::Value& value) {
    row.push_back(FormatShownValue(entry, value, FormatStyle::kRow));
  });
  EXPECT_EQ(row, (std::vector<Text>{"kari", "********", "3"}));

  AddRecord(def, Str("ola", 32) + Str("", 32) + I32(4));
  EXPECT_EQ(RecordSummary(db()), "ola, 4");
}

TEST_F(ValuesTest, PasswordInheritedFromTheUserTableIsMaskedToo) {
  Define(kUserTableDefinition, {{"Brukernavn", 16, 32}, {"Passord", 16, 32}});
  // Two levels down; the heirs' own fields of that name are theirs to show.
  Define("Ansatt", {Parent(kUserTableDefinition), {"Passord", 16, 8}});
  const int32_t def = Define("Sjef", {Parent("Ansatt"), {"Kode", 5, 4}});
  AddRecord(def, Str("kari", 32) + Str("hemmelig", 32) + Str("synlig", 8) + I32(7));
  ASSERT_EQ(LoadDefinitionOfCurrent(db()), 0);
  EXPECT_EQ(db().DefinitionBuffer.SourceOf(1), kUserTableDefinition);
  EXPECT_EQ(db().DefinitionBuffer.SourceOf(3), "Ansatt");
  EXPECT_EQ(db().DefinitionBuffer.SourceOf(5), "Sjef");
  std::vector<Text> row;
  WalkShownValues(db(), [&](const FieldDefinition& entry, const ValueLayout::Value& value) {
    row.push_back(FormatShownValue(entry, value, FormatStyle::kRow));
  });
  EXPECT_EQ(row, (std::vector<Text>{"kari", "********", "synlig", "7"}));
  EXPECT_EQ(RecordSummary(db()), "kari, ********, synlig, 7");
}

// A record of every kind that shows a name: header "Navn", alternate header "Alt", and for
// key and value a data link to the header record "Verdi".
class CaptionTest : public DefinitionFixture {
 protected:
  void SetUp() override {
    testing::AddBelow(db(), "Verdi");
    value_header_ = cursor().Current.HeaderLink();
    testing::AddBelow(db(), "Alt");
    alt_header_ = cursor().Current.HeaderLink();
    named_ = testing::AddBelow(db(), "Navn");
    cursor().NewDown();
    unnamed_ = cursor().Current.Pos();
  }

  Text Caption(int32_t record, int32_t kind) {
    cursor().Load(record);
    cursor().Current.SetContentKind(kind);
    cursor().Current.SetAltHeaderLink(alt_header_);
    if (kind == 64) cursor().Current.SetDataLink(value_header_);
    return RecordCaption(db());
  }

  int32_t value_header_ = 0, alt_header_ = 0, named_ = 0, unnamed_ = 0;
};

TEST_F(CaptionTest, EveryContentKind) {
  const Text external = W("Data fra ekstern leverandør");
  struct Case {
    int32_t kind;
    Text named, unnamed;
  } cases[] = {
      {1, "Navn", ""},
      {4, "Navn", ""},
      {16, "Navn", ""},
      {129, "Navn", ""},
      {257, "Navn", ""},
      {2, "Navn", "** DEFINISJON-DATA IKKE HENTET **"},
      {10, "Navn", "** DEFINISJON-DATA IKKE HENTET **"},
      {32, "INDEX: Navn", "INDEX: "},
      {64, "Navn=Verdi", "=Verdi"},
      {512, "Alt", "Alt"},
      {513, "Alt", "Alt"},
      {640, "Navn", " : 0"},
      {2048, "Korvella Kvistdata", "Korvella Kvistdata"},
      {4096, external, external},
      {4100, external, external},
      {4608, external, external},
      {0, "", ""},
      {3, "", ""},
      {4609, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Caption(named_, c.kind), c.named) << c.kind;
    EXPECT_EQ(Caption(unnamed_, c.kind), c.unnamed) << c.kind;
  }
  // Key and value leave the record's own header link as it was.
  Caption(named_, 64);
  EXPECT_EQ(cursor().Current.HeaderLink(), testing::RecordAt(db(), named_).HeaderLink());

  cursor().Load(named_);
  cursor().SetHeader(std::string(255, 'n'));
  EXPECT_EQ(Caption(named_, 32), "INDEX: " + std::string(248, 'n'));
}

TEST_F(CaptionTest, LinkCaptionByMode) {
  struct Case {
    uint32_t flags;
    Text expected;
  } cases[] = {
      {0, "annen.pdb : 1234"},
      {1, "annen.pdb : Kunder"},
      {5, "annen.pdb : ?"},
      {128 | 1, "[AUTOMATISK] annen.pdb : Kunder"},
      {128 | 0, "[AUTOMATISK] annen.pdb : 1234"},
  };
  for (const Case& c : cases) {
    DatabaseLink link;
    link.SetTargetPos(1234);
    link.SetLinkFlags(c.flags);
    link.SetLinkFile("annen.pdb");
    link.SetSearchText("Kunder");
    // Bytes past the 640 of the link are ignored.
    std::string bytes(reinterpret_cast<const char*>(link.data()), link.size());
    AddRecord(0, bytes + "overflow");
    cursor().Current.SetContentKind(640);
    EXPECT_EQ(RecordCaption(db()), c.expected) << c.flags;
  }
}

}  // namespace
}  // namespace lat

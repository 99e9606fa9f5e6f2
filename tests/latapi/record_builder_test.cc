#include "latapi/record_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vector>

#include "latapi/values.h"
#include "tests/latapi/definition_fixture.h"

namespace lat {
namespace {

using RecordBuilderTest = DefinitionFixture;

// What the writer stores, the engine's own reader gives back; the real right-aligned in the
// Width of one less than its display.
TEST_F(RecordBuilderTest, ValuesReadBackThroughTheDefinition) {
  const int32_t definition =
      AddDefinition(db(), "Kunde",
                    {Field("Nr", kIntegerType, 4, 5), Field("Navn", kStringType, 6, 5),
                     Field("Saldo", kRealType, 8, 9, 2), Field("Aktiv", kYesNoType, 1, 5),
                     Field("Dato", kDateTimeType, 8, 10)});
  cursor().Load(data_);
  const int32_t pos = AddDataRecord(
      db(), kDown, definition,
      Values().Integer(-42).String("Nordmann", 6).Real(1250.5).YesNo(true).Date(2019, 3, 14));
  ASSERT_GT(pos, 0);
  EXPECT_EQ(cursor().Current.Pos(), pos);
  ASSERT_GE(LoadDefinitionOfCurrent(db()), 0);
  std::vector<Text> shown;
  WalkShownValues(db(), [&](const FieldDefinition& entry, const ValueLayout::Value& value) {
    shown.push_back(FormatShownValue(entry, value, FormatStyle::kSummary));
  });
  EXPECT_THAT(shown, ::testing::ElementsAre("-42", "Nordm", " 1250.50", W("Ja"), "14.03.2019"));
}

TEST_F(RecordBuilderTest, StringsAreCutToTheirStorage) {
  EXPECT_EQ(Values().String("abcdef", 4).bytes(), std::string("\x03"
                                                              "abc",
                                                              4));
  EXPECT_EQ(Values().String("ab", 5).bytes(), std::string("\x02"
                                                          "ab\0\0",
                                                          5));
  EXPECT_EQ(Values().String("ab", 0).bytes(), "");  // no room for the length byte
}

TEST_F(RecordBuilderTest, NoRecordInADirectionNewRecordsCannotTake) {
  cursor().Load(data_);
  const size_t size = file().size();
  EXPECT_EQ(AddDataRecord(db(), kUp, 0, Values().Integer(1)), -1);
  EXPECT_EQ(file().size(), size);
}

}  // namespace
}  // namespace lat

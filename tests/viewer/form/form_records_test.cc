// The selected record in detail, its row copied, tooltips, and finding records by what they
// show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "latapi/database_file.h"
#include "latapi/record_builder.h"
#include "ls_reg/settings.h"
#include "tests/support/test_db.h"
#include "tests/viewer/form/form_fixture.h"
#include "viewer/form/desk_form.h"
#include "viewer/form/recent_files.h"
#include "viewer/form/record_details.h"

namespace lat {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// "Data" holding two customers of the definition "Kunde" (a name cut to 5 characters and a
// number), then a record named "Ærlig", then a sub-list.
class FormRecordsTest : public testing::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, "k.pdb"));
    std::vector<int32_t> made = testing::BuildTree(db, "Definitions\nData\n");
    kunde_ = AddDefinition(db, "Kunde",
                           {Field("Navn", kStringType, 21, 5), Field("Nr", kIntegerType, 4, 6)});
    db.Datapointer.Load(made[1]);
    first_ = AddDataRecord(db, kRight, kunde_, Values().String("Kristiansand", 21).Integer(99));
    second_ = AddDataRecord(db, kDown, kunde_, Values().String(W("Øystein"), 21).Integer(-3));
    named_ = testing::AddBelow(db, W("Ærlig"));
    testing::AddRight(db, "Under");
  }

  int32_t kunde_ = 0, first_ = 0, second_ = 0, named_ = 0;
};

TEST_F(FormRecordsTest, DetailsShowTheFieldsTheirBytesAndThePointerRecord) {
  Start({"k.pdb"});
  form_->SetDetailsShown(true);
  const RecordDetails& d = form_->Details();
  ASSERT_TRUE(d.shown);
  EXPECT_EQ(d.title, "Post " + Dec(first_));
  ASSERT_EQ(d.fields.size(), 2u);
  EXPECT_EQ(d.fields[0].name, "Navn");
  EXPECT_EQ(d.fields[0].value, "Kristiansand");  // whole, though the row shows 5 characters
  EXPECT_EQ(d.fields[0].type, "Tekst (16)");
  EXPECT_EQ(d.fields[1].value, "99");
  // The bytes of each field, where the hex view marks them.
  EXPECT_EQ(d.data.bytes.substr(d.fields[0].offset, d.fields[0].length),
            Values().String("Kristiansand", 21).bytes());
  EXPECT_EQ(d.data.bytes.substr(d.fields[1].offset, d.fields[1].length), std::string("c\0\0\0", 4));
  EXPECT_EQ(d.pointer.bytes.size(), 256u);
  EXPECT_EQ(d.pointer.position, first_);
  EXPECT_TRUE(d.problems.empty());
  std::vector<std::string> names;
  for (const DetailField& field : d.record) names.push_back(field.name);
  EXPECT_THAT(names,
              ::testing::IsSupersetOf({"Up", "Down", "Left", "Right", "ContentKind", "HeaderLink",
                                       "DataLink", "DefinitionLink", "Created", "Modified"}));
  for (const DetailField& field : d.record) {
    if (field.name == "ContentKind") {
      EXPECT_EQ(field.value, "Data (2)");
    } else if (field.name == "DefinitionLink") {
      EXPECT_EQ(field.value, Dec(kunde_));
    }
  }
  EXPECT_THAT(HexDumpText(d.pointer), HasSubstr("|N-POINTER-RECORD|"));

  form_->PressViewKey(ViewKey::kDown);  // the details follow the selection
  EXPECT_EQ(form_->Details().fields[0].value, W("Øystein"));
  form_->PressViewKey(ViewKey::kDown);
  EXPECT_EQ(form_->Details().title, W("Post ") + Dec(named_) + W(": Ærlig"));
  EXPECT_TRUE(form_->Details().fields.empty());
}

// The mouse over a cell of the selected row marks that field's bytes in the pane; over other
// rows, the margin or the header nothing is marked.
TEST_F(FormRecordsTest, TheFieldUnderTheMouseIsMarkedInTheDetails) {
  Start({"k.pdb"});
  form_->SetDetailsShown(true);
  const std::vector<DetailField> fields = form_->Details().fields;
  struct Case {
    int32_t x, y;
    int field;  // -1: none
  };
  const Case moves[] = {{30, RowY(1), 0},  {64, RowY(1), 1},  {64, RowY(2), -1},
                        {10, RowY(1), -1}, {30, RowY(0), -1}, {31, RowY(1), 0}};
  for (const Case& c : moves) {
    form_->PaintBox1MouseMove(c.x, c.y);
    if (c.field < 0) {
      EXPECT_FALSE(shell_.marked.has_value()) << c.x << "," << c.y;
      continue;
    }
    ASSERT_TRUE(shell_.marked.has_value()) << c.x << "," << c.y;
    EXPECT_EQ(shell_.marked->name, fields[c.field].name);
    EXPECT_EQ(shell_.marked->offset, fields[c.field].offset);
    EXPECT_EQ(shell_.marked->length, fields[c.field].length);
  }
  const int marks = shell_.marks;
  form_->PaintBox1MouseMove(32, RowY(1));  // the same field: the pane is left alone
  EXPECT_EQ(shell_.marks, marks);
}

TEST_F(FormRecordsTest, DetailsOfADamagedRecordSayWhatCannotBeRead) {
  {
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachExistingDatabase(db, "k.pdb"));
    db.Datapointer.Load(second_);
    db.Datapointer.Current.SetDataLink(1 << 30);
    db.Datapointer.Current.SetHeaderLink(1 << 29);
    db.Datapointer.Save();
    db.Datapointer.Load(first_);
    db.Datapointer.Current.SetDefinitionLink(named_);  // no definition of that name
    db.Datapointer.Save();
    db.Datapointer.Load(named_);
    db.Datapointer.Current.SetDefinitionLink(1 << 28);
    db.Datapointer.Save();
  }
  Start({"k.pdb"});
  form_->SetDetailsShown(true);
  EXPECT_THAT(form_->Details().problems, ElementsAre(HasSubstr("Definisjonen (DefinitionLink " +
                                                               Dec(named_) + ") kan ikke hentes")));
  EXPECT_FALSE(form_->Details().data.bytes.empty());  // the block itself is sound
  form_->PressViewKey(ViewKey::kDown);
  const RecordDetails& d = form_->Details();
  EXPECT_THAT(d.problems,
              ElementsAre(HasSubstr(W("Overskriften på 536870912 ligger utenfor filen")),
                          HasSubstr(W("Datablokken på 1073741824 ligger utenfor"))));
  EXPECT_TRUE(d.data.bytes.empty());
  EXPECT_TRUE(d.fields.empty());
  EXPECT_EQ(d.pointer.bytes.size(), 256u);  // what can be read is shown
  form_->Find("rlig");  // the paint ends at the unreadable row: the rows below are not shown
  EXPECT_EQ(CursorPos(), named_);
  EXPECT_THAT(form_->Details().problems,
              ElementsAre(HasSubstr(W("Definisjonen på 268435456 ligger utenfor filen"))));
  EXPECT_EQ(form_->Details().title, W("Post ") + Dec(named_) + W(": Ærlig"));

  // A link into bytes that are no pointer record: shown as one, and said to be none.
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachExistingDatabase(db, "k.pdb"));
  db.Datapointer.Load(named_ + 8);
  EXPECT_THAT(DescribeCurrentRecord(db).problems,
              ::testing::Contains(HasSubstr(W("Dette er ingen pekerpost: Length er "))));
}

// A damaged record may claim the last positions: the lines' offsets count on past them. The
// letters of the system's code page show as themselves, bytes without a character as ".".
TEST(HexDumpTest, OffsetsOfARecordClaimingTheLastPositions) {
  const ByteBlock block{0x7ffffff8, std::string(16, 'a') + "\xf8\xad\x1b\x80", true};
  EXPECT_EQ(HexDumpText(block),
            "7ffffff8  61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 |aaaaaaaaaaaaaaaa|\n"
            "80000008  f8 ad 1b 80                                     |\xf8...|\n"  // ø
            "...\n");
}

// The user table's passwords are masked in the value, and in the bytes the hex dump shows.
TEST(RecordDetailsTest, AMaskedValueIsMaskedInItsBytesToo) {
  testing::MemoryDatabase m;
  DatabaseFile& db = m.db;
  testing::BuildTree(db, "Definitions\nData\n");
  const int32_t users =
      AddDefinition(db, "Database Bruker",
                    {Field("Navn", kStringType, 8, 8), Field("Passord", kStringType, 16, 8)});
  const int32_t record =
      AddDataRecord(db, kDown, users, Values().String("ola", 8).String("Hemmelig12", 16));
  db.Datapointer.Load(record);
  const RecordDetails d = DescribeCurrentRecord(db);
  ASSERT_EQ(d.fields.size(), 2u);
  EXPECT_EQ(d.fields[1].value, "********");
  const std::string dump = HexDumpText(d.data);
  EXPECT_THAT(dump, Not(HasSubstr("Hemmelig")));
  EXPECT_THAT(d.data.bytes, Not(HasSubstr("Hemmelig")));
  // Bytes 16 to 23 the name, 24 to 39 the password.
  const std::string second_line = dump.substr(dump.find('\n') + 1);
  EXPECT_EQ(second_line.substr(8, 2 + 3 * 16 + 18),
            "  03 6f 6c 61 00 00 00 00 ** ** ** ** ** ** ** ** |.ola....********|");
  EXPECT_EQ(d.fields[1].offset, 24);
  EXPECT_EQ(d.fields[1].length, 16);
}

// A value past the end of its record's data block is none of the record's: it shows as nothing.
TEST(RecordDetailsTest, AValuePastTheEndOfTheBlockShowsAsNothing) {
  testing::MemoryDatabase m;
  DatabaseFile& db = m.db;
  testing::BuildTree(db, "Definitions\nData\n");
  const int32_t kunde = AddDefinition(
      db, "Kunde", {Field("Nr", kIntegerType, 4, 6), Field("Navn", kStringType, 21, 5)});
  const int32_t record =
      AddDataRecord(db, kDown, kunde, Values().Integer(7).String("Kristiansand", 21));
  m.Poke32(db.Datapointer.Current.DataLink(), 16 + 4);
  db.Datapointer.Load(record);
  const RecordDetails d = DescribeCurrentRecord(db);
  ASSERT_EQ(d.fields.size(), 2u);
  EXPECT_EQ(d.fields[0].value, "7");
  EXPECT_EQ(d.fields[1].value, "");
  EXPECT_EQ(d.fields[1].length, 0);
  EXPECT_THAT(d.problems, ElementsAre(W("Verdiene går forbi slutten av datablokken")));
}

// Offsets are where the bytes were read, and bytes the file does not hold are marked, never
// those of a record read before: a file that is no database, one too short for a record, and a
// record the file's end cuts.
TEST(RecordDetailsTest, BytesAreShownWhereTheyWereReadAndOnlyIfInTheFile) {
  testing::MemoryDatabase m;
  DatabaseFile& db = m.db;
  const std::vector<int32_t> made = testing::BuildTree(db, "Data\nNeste\n");
  const std::string whole = m.bytes();
  std::string text(300, 'x');  // "xxxx" as its Pos
  struct Case {
    const char* name;
    std::string bytes;
    int32_t load;      // -1: the root only, as the file was opened
    int32_t position;  // of the dump
    int32_t in_file;   // bytes of the record in the file
  };
  const Case cases[] = {
      {"text", text, -1, 0, 256},
      {"26 bytes", std::string(26, 'x'), -1, 0, 26},
      {"cut record", whole.substr(0, static_cast<size_t>(made[1]) + 100), made[1], made[1], 100},
      {"sound", whole, made[1], made[1], 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.fs.SetContents(m.path, c.bytes);
    DatabaseFile file;
    ASSERT_TRUE(testing::AttachExistingDatabase(file, m.path));
    if (c.load >= 0) {
      file.Datapointer.Load(made[0]);
      file.Datapointer.Load(c.load);
    }
    const RecordDetails d = DescribeCurrentRecord(file);
    EXPECT_EQ(d.pointer.position, c.position);
    EXPECT_TRUE(d.title.starts_with("Post " + Dec(c.position))) << d.title;
    ASSERT_EQ(d.pointer.bytes.size(), 256u);
    EXPECT_EQ(d.pointer.bytes.substr(0, static_cast<size_t>(c.in_file)),
              c.bytes.substr(static_cast<size_t>(c.position), static_cast<size_t>(c.in_file)));
    const std::string dump = HexDumpText(d.pointer);
    const size_t missing = static_cast<size_t>(256 - c.in_file);
    size_t marks = 0;
    for (size_t at = dump.find("--"); at != std::string::npos; at = dump.find("--", at + 2))
      ++marks;
    EXPECT_EQ(marks, missing);
    char first[12];
    std::snprintf(first, sizeof first, "%08x  ", static_cast<unsigned>(c.position));
    EXPECT_TRUE(dump.starts_with(first)) << dump.substr(0, 20);
    for (const DetailField& field : d.record) {
      const bool read = field.offset + field.length <= c.in_file;
      EXPECT_EQ(field.value == W("(ikke i filen)"), !read) << field.name;
    }
  }
}

TEST_F(FormRecordsTest, CopyAndTooltipsGiveWholeValues) {
  Start({"k.pdb"});
  form_->CopyRow();
  EXPECT_EQ(shell_.clipboard, "Kristiansand\t99");
  form_->PressViewKey(ViewKey::kDown);
  form_->CopyRow();
  EXPECT_EQ(shell_.clipboard, "Øystein\t-3");  // UTF-8
  // Margin 28, Navn 5 x 7 wide, Nr 6 x 7.
  form_->PaintBox1MouseMove(30, RowY(1));
  form_->CopyValue();
  EXPECT_EQ(shell_.clipboard, "Kristiansand");
  EXPECT_EQ(form_->ToolTipAt(64, RowY(2)), "Nr: -3");
  EXPECT_EQ(form_->ToolTipAt(30, RowY(0)), "Navn\nTekst (16), 5 tegn, 21 byte");
  EXPECT_EQ(form_->ToolTipAt(30, RowY(3)), W("Ærlig"));
  EXPECT_EQ(form_->ToolTipAt(10, RowY(1)), "");  // the margin
  EXPECT_EQ(form_->ToolTipAt(30, RowY(9)), "");  // below the rows
  form_->PaintBox1MouseMove(30, RowY(9));
  shell_.clipboard.clear();
  form_->CopyValue();
  EXPECT_EQ(shell_.clipboard, "");
  EXPECT_EQ(shell_.status, W("Ingen verdi under musen"));
}

// Shift marks the rows from the selected one to the one clicked, Ctrl one row more or less;
// the copy is the marked rows in list order under the field names.
TEST_F(FormRecordsTest, MarkedRowsAreCopiedUnderTheFieldNames) {
  Start({"k.pdb"});
  form_->paintbox1MouseDownMarking(kText, RowY(2), true);
  EXPECT_EQ(CursorPos(), second_);
  EXPECT_EQ(form_->MarkedRows(), 2u);
  const std::vector<DrawCall> fills = shell_.canvas.Calls(DrawKind::kFill);
  EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [](const DrawCall& fill) {
    return fill.color == Color{255, 255, 190} && fill.box.Top == 13;  // row 1, marked
  }));
  form_->CopyRow();
  EXPECT_EQ(shell_.clipboard, "Navn\tNr\nKristiansand\t99\n\xc3\x98ystein\t-3");
  EXPECT_EQ(shell_.status, W("2 rader er kopiert"));
  form_->paintbox1MouseDownMarking(kText, RowY(1), false);  // Ctrl on a marked row: unmarked
  form_->CopyRow();
  EXPECT_EQ(shell_.clipboard, "Navn\tNr\n\xc3\x98ystein\t-3");
  form_->paintbox1MouseDown(kText, RowY(1));  // a plain click forgets the marks
  EXPECT_EQ(form_->MarkedRows(), 0u);
  form_->CopyRow();
  EXPECT_EQ(shell_.clipboard, "Kristiansand\t99");
}

TEST(CopiedLineTest, ValuesLoseTheirPaddingAndControlBytes) {
  const std::vector<RowCell> cells = {
      {"Pris", {}, "   299.00"}, {"Navn", {}, "Sag  "}, {"Tab", {}, "a\tb"}, {"Tom", {}, "   "}};
  EXPECT_EQ(CopiedLine(cells, false), "299.00\tSag\ta?b\t");
  EXPECT_EQ(CopiedLine(cells, true), "Pris\tNavn\tTab\tTom");
}

TEST_F(FormRecordsTest, FindWalksTheTreeFromTheSelectionAndWrapsOnce) {
  struct Case {
    const char* typed;  // empty: find the same again
    FindDirection direction;
    int32_t* at;
    const char* status;  // empty: the record's own status
  };
  int32_t under = 0;
  const Case steps[] = {
      {"ØYS", FindDirection::kNext, &second_, ""},  // a value, folded as upper case
      {"ærl", FindDirection::kNext, &named_, ""},   // a name
      {"", FindDirection::kNext, &named_, "Søket fortsatte fra begynnelsen"},  // itself, round
      {"krist", FindDirection::kNext, &first_, "Søket fortsatte fra begynnelsen"},
      {"", FindDirection::kPrevious, &first_, "Søket fortsatte fra slutten"},
      {"e", FindDirection::kNext, &second_, ""},
      {"", FindDirection::kNext, &under, ""},  // "Under", in the sub-list after Ærlig
      {"", FindDirection::kPrevious, &second_, ""},
  };
  Start({"k.pdb"});
  for (const Case& c : steps) {
    if (*c.typed) {
      form_->Find(c.typed);
    } else if (c.direction == FindDirection::kNext) {
      form_->FindNext();
    } else {
      form_->FindPrevious();
    }
    if (c.at == &under) {
      EXPECT_EQ(form_->Database().Datapointer.ReadHeader(), "Under");
    } else {
      EXPECT_EQ(CursorPos(), *c.at) << c.typed;
    }
    if (*c.status) {
      EXPECT_EQ(shell_.status, W(c.status)) << c.typed;
    } else {
      EXPECT_THAT(shell_.status, ::testing::StartsWith("Posisjon ")) << c.typed;
    }
  }
}

TEST_F(FormRecordsTest, FindThatFindsNothingLeavesTheView) {
  Start({"k.pdb"});
  form_->PressViewKey(ViewKey::kDown);
  form_->Find("finnes ikke");
  EXPECT_EQ(shell_.status, W("Fant ikke «finnes ikke»"));
  EXPECT_EQ(CursorPos(), second_);
  EXPECT_EQ(View().SelectedRow, 1);
  EXPECT_FALSE(form_->TaskRunning());
}

// The x of the header's texts as painted since the canvas was cleared last: name -> x.
std::map<std::string, int32_t> HeaderTexts(const RecordingCanvas& canvas) {
  std::map<std::string, int32_t> texts;
  for (const TextCall& call : canvas.Texts()) {
    if (call.y == 0) texts[call.text] = call.x;
  }
  return texts;
}

Text KeptWidths() {
  SelectSection(kRecentSection);
  const Text widths = IniReadString("Kolonner Kunde");
  ResetSection();
  return widths;
}

// Navn is 5 characters (x 28 to 63), Nr 6 (63 to 105), at 7 pixels a character.
TEST_F(FormRecordsTest, AHeaderEdgeDraggedOrDoubleClickedWidensTheColumnForTheNextRunToo) {
  Start({"k.pdb"});
  form_->paintbox1MouseDown(64, 5);  // within reach of Navn's right edge: no row is selected
  EXPECT_TRUE(form_->DraggingColumn());
  shell_.canvas.Clear();
  form_->PaintBox1MouseDrag(110, 5);  // 12 characters from Navn's left
  form_->PaintBox1MouseUp();
  EXPECT_FALSE(form_->DraggingColumn());
  EXPECT_EQ(CursorPos(), first_);
  EXPECT_EQ((HeaderTexts(shell_.canvas)),
            (std::map<std::string, int32_t>{{"Navn", 28}, {"Nr", 112}}));
  EXPECT_EQ(KeptWidths(), "12");
  const std::vector<TextCall> rows = shell_.canvas.Texts();
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                          [](const TextCall& t) { return t.text == "Kristiansand"; }));

  Start({"k.pdb"});  // as the next run starts
  shell_.canvas.Clear();
  form_->PaintBox1Paint();
  EXPECT_EQ(HeaderTexts(shell_.canvas).at("Nr"), 112);

  // The longest of Navn's values shown, "Kristiansand", 84 pixels and half a character's gap.
  form_->PaintBox1DoubleClick(112, 5);
  EXPECT_EQ(KeptWidths(), "13");
  shell_.canvas.Clear();
  form_->PaintBox1Paint();
  EXPECT_EQ(HeaderTexts(shell_.canvas).at("Nr"), 28 + 13 * 7);
  form_->paintbox1MouseDown(200, 5);  // no edge there
  EXPECT_FALSE(form_->DraggingColumn());
}

// In a paint box too narrow for both columns, the column bar scrolls Navn off; texts too long
// for their column end in an ellipsis, values padded to their width are shown whole.
TEST_F(FormRecordsTest, ColumnsWiderThanThePaintBoxScrollSidewaysAndCutTextsEndInAnEllipsis) {
  shell_.canvas.SetClipRect({0, 0, 80, 472});
  Start({"k.pdb"});
  EXPECT_EQ(form_->ColumnBar(), (ScrollBarState{0, 1, 1, true}));
  std::vector<std::string> texts;
  for (const TextCall& call : shell_.canvas.Texts()) texts.push_back(call.text);
  const std::vector<std::string> cut = {"Navn", "Kri" + W("…"), W("Øys…")};
  EXPECT_THAT(texts, ::testing::IsSupersetOf(cut));

  shell_.canvas.Clear();
  form_->ColumnBarChange(1);
  EXPECT_EQ(HeaderTexts(shell_.canvas), (std::map<std::string, int32_t>{{"Nr", 28}}));
  EXPECT_EQ(form_->ToolTipAt(30, RowY(1)), "Nr: 99");
  form_->CopyRow();  // every value, scrolled off or not
  EXPECT_EQ(shell_.clipboard, "Kristiansand\t99");

  shell_.canvas.SetClipRect({0, 0, 514, 472});  // wide again: the columns come back
  form_->FormResize();
  EXPECT_EQ(form_->ColumnBar().enabled, false);
  EXPECT_EQ(form_->View().Look.first_column, 0);
}

// A place in the dump, the hex digits or the character, names its byte back; the offsets and
// the gap between the two parts name none.
TEST(HexDumpTest, EveryByteIsFoundWhereItIsShown) {
  for (int32_t i = 0; i < 40; ++i) {
    const HexPlace place = HexPlaceOf(i);
    EXPECT_EQ(HexByteAt(place.line, place.column), i);
    EXPECT_EQ(HexByteAt(place.line, place.column + 1), i);
    EXPECT_EQ(HexByteAt(place.line, HexCharColumn(i)), i);
  }
  EXPECT_EQ(HexByteAt(0, 3), -1);                     // the offset
  EXPECT_EQ(HexByteAt(0, HexCharColumn(0) - 1), -1);  // the gap
  EXPECT_EQ(HexByteAt(0, HexLineLength()), -1);
  EXPECT_EQ(HexByteAt(-1, HexPlaceOf(0).column), -1);
  EXPECT_EQ(HexOfBytes(std::string("LAT\0\xff", 5)), "4c 41 54 00 ff");
  EXPECT_EQ(HexOfBytes(""), "");
}

}  // namespace
}  // namespace lat

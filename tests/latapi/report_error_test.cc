#include <gtest/gtest.h>

#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/io_errors.h"
#include "tests/support/log_capture.h"

namespace lat {
namespace {

using testing::LogCapture;

TEST(IoErrorTextsTest, TableEntries) {
  struct Case {
    int32_t code;
    const char* utf8;
  } cases[] = {
      {1, "Feil funksjonsnummer"},
      {5, "Ikke tilgang til fil/mappe"},
      {25, "Søkefeil på disken"},
      {36, "Shareing buffer exceeded"},
      {99, "UDOKUMENTERT DOSFEIL, 69h"},
      {106, "FEIL I DET NUMERISKE FORMAT"},
      {150, "DISKETTEN ER SKRIVEBESKYTTET"},
      {162, "MASKINVARE FEIL"},
      {211, "FORSØK PÅ Å KALLE OPP EN ABSTRAKT VIRITUELL METODE"},
      {216, "GENERELL BESKYTTELSE FEIL"},
  };
  for (const Case& c : cases) EXPECT_EQ(IoErrorTexts(c.code), W(c.utf8)) << c.code;
  EXPECT_EQ(IoErrorTexts(211).size(), 50u);
  EXPECT_EQ(IoErrorTexts(4), "For mange filer \xE5pne");  // Windows-1252 bytes
}

TEST(IoErrorTextsTest, EmptyRangesAndCodesOutsideTheTable) {
  int filled = 0;
  for (int32_t code = -1; code <= 300; ++code) {
    bool empty_range =
        code < 1 || (code >= 107 && code <= 149) || (code >= 163 && code <= 199) || code > 216;
    EXPECT_EQ(IoErrorTexts(code).empty(), empty_range) << code;
    EXPECT_LE(IoErrorTexts(code).size(), 50u) << code;
    filled += !IoErrorTexts(code).empty();
  }
  EXPECT_EQ(filled, 136);
}

// The whole table in one figure: FNV-1a (64 bits) over the texts of the codes 1 to 216 in
// Windows-1252, each followed by a newline, the empty ones too. The expected value was worked
// out from the list of codes and texts the table is made from, not from this code; a changed
// letter, case, blank or code anywhere changes it.
TEST(IoErrorTextsTest, WholeTableByOneChecksum) {
  uint64_t hash = 0xcbf29ce484222325;
  size_t bytes = 0;
  for (int32_t code = 1; code <= 216; ++code) {
    for (unsigned char c : IoErrorTexts(code) + "\n") {
      hash = (hash ^ c) * 0x100000001b3;
      ++bytes;
    }
  }
  EXPECT_EQ(bytes, 3079u);
  EXPECT_EQ(hash, 0x2fc16218d0ea73dcu);
}

TEST(ReportErrorTest, LinesInBothFormsAndWithoutText) {
  LogCapture log;
  DatabaseFile db;
  db.FileName = "D:\\base.pdb";
  struct Case {
    int32_t last_error, position;
    const char* task;
    const char* line;
  } cases[] = {
      {30, 10, "read file",
       "LATAPI: ERROR 30 Lesefeil FILENAME:D:\\base.pdb TASK:read file CODE POSITION:10"},
      {0, 6, "open database", "LATAPI: FILENAME:D:\\base.pdb TASK:open database"},
      {0, 11, "closing database", "LATAPI: FILENAME:D:\\base.pdb TASK:closing database"},
      {150, 9, "write file",
       "LATAPI: ERROR 150 DISKETTEN ER SKRIVEBESKYTTET FILENAME:D:\\base.pdb TASK:write file CODE "
       "POSITION:9"},
      {120, 9, "write file",
       "LATAPI: ERROR 120  FILENAME:D:\\base.pdb TASK:write file CODE POSITION:9"},
      {300, 10, "read file",
       "LATAPI: ERROR 300  FILENAME:D:\\base.pdb TASK:read file CODE POSITION:10"},
      {-1, 10, "read file",
       "LATAPI: ERROR -1  FILENAME:D:\\base.pdb TASK:read file CODE POSITION:10"},
  };
  std::vector<Text> expected;
  for (const Case& c : cases) {
    db.LastError = c.last_error;
    EXPECT_EQ(db.ReportError(c.position, c.task), c.last_error);
    EXPECT_EQ(db.LastError, c.last_error);
    expected.push_back(c.line);
  }
  EXPECT_EQ(log.Lines(), expected);
  EXPECT_EQ(Log().ErrorCount, 0);  // the callers count, not the report
}

TEST(ReportErrorTest, NothingIsWrittenWhileTheLogIsOff) {
  LogCapture log;
  Log().LogToFile = false;
  DatabaseFile db;
  db.LastError = 5;
  EXPECT_EQ(db.ReportError(10, "read file"), 5);
  EXPECT_EQ(log.Contents(), "");
}

}  // namespace
}  // namespace lat

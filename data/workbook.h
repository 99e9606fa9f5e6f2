// The table of a list as a workbook (xlsx) of one sheet: a bold, frozen header row, numbers as
// numbers, dates and date-times as dates, true/false as booleans, texts as texts. Written in
// constant memory: each row goes to the sheet's file as it is made.
#ifndef LAT_DATA_WORKBOOK_H_
#define LAT_DATA_WORKBOOK_H_

#include <cstdint>
#include <functional>
#include <string>

#include "common/text.h"
#include "data/list_table.h"

namespace lat {

class DatabaseFile;

// False in a build without a workbook writer (the Windows programs: Debian has no
// libxlsxwriter for MinGW-w64).
bool WorkbookSupported();

// The table of the list that holds the record at pos (WriteCellTable) as the workbook at path,
// its sheet named sheet (cut and cleaned to what a sheet's name may be). kSinkFailed, with the
// reason in *error (Norwegian, UTF-8), when the workbook cannot be made or written.
TableEnd WriteWorkbook(DatabaseFile& db, int32_t pos, const TableStyle& style, const Text& path,
                       std::string_view sheet, const std::function<bool(int64_t)>& tick,
                       std::string* error, std::string* unknown_column = nullptr);

// A sheet's name made of any text (UTF-8): at most 31 characters, none of []:*?/\, not empty.
std::string SheetName(std::string_view utf8);

}  // namespace lat

#endif  // LAT_DATA_WORKBOOK_H_

// The workbook in a build made without libxlsxwriter (the Windows programs): known, and says
// why it cannot be written.
#include "data/workbook.h"

namespace lat {

bool WorkbookSupported() {
  return false;
}

TableEnd WriteWorkbook(DatabaseFile&, int32_t, const TableStyle&, const Text&, std::string_view,
                       const std::function<bool(int64_t)>&, std::string* error, std::string*) {
  *error = "denne utgaven av programmet er laget uten xlsx";
  return TableEnd::kSinkFailed;
}

}  // namespace lat

#include "data/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/native_file.h"
#include "data/export_values.h"
#include "latapi/field_types.h"
#include "latapi/record_codes.h"

namespace lat {
namespace {

// The most rows and columns a sheet holds.
constexpr int64_t kMaxRows = 1'048'576;
constexpr size_t kMaxColumns = 16'384;

// A number of `digits` digits of text at `from`; -1 when they are not all digits.
int Digits(std::string_view text, size_t from, size_t digits) {
  int value = 0;
  if (from + digits > text.size()) return -1;
  const char* start = text.data() + from;
  const auto [end, ec] = std::from_chars(start, start + digits, value);
  return ec == std::errc() && end == start + digits ? value : -1;
}

// The date of an ISO text the stored values give ("yyyy-mm-dd" or
// "yyyy-mm-ddThh:mm:ss[.fff]"), for a cell the sheet can show as a date: from 1900 on, where
// its dates begin. False for any other text (a packed date's bytes that make no date).
bool ParseIso(std::string_view text, lxw_datetime* date, bool* has_time) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
  *date = {Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2), 0, 0, 0.0};
  *has_time = text.size() > 10;
  if (*has_time) {
    if (text.size() < 19 || text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
    date->hour = Digits(text, 11, 2);
    date->min = Digits(text, 14, 2);
    date->sec = std::strtod(std::string(text.substr(17)).c_str(), nullptr);
  }
  return date->year >= 1900 && date->month > 0 && date->day > 0 && date->hour >= 0 &&
         date->min >= 0;
}

class Sheet : public CellTable {
 public:
  Sheet(lxw_workbook* book, lxw_worksheet* sheet) : sheet_(sheet) {
    bold_ = workbook_add_format(book);
    format_set_bold(bold_);
    date_ = workbook_add_format(book);
    format_set_num_format(date_, "yyyy-mm-dd");
    date_time_ = workbook_add_format(book);
    format_set_num_format(date_time_, "yyyy-mm-dd hh:mm:ss");
    fraction_ = workbook_add_format(book);
    format_set_num_format(fraction_, "yyyy-mm-dd hh:mm:ss.000");
  }

  bool Head(const TableStyle& style, const std::vector<std::string>& names) override {
    pos_column_ = style.pos_column;
    definition_column_ = style.definition_column;
    std::vector<std::string> head;
    if (pos_column_) head.emplace_back(kPosKey);
    if (definition_column_) head.emplace_back(kDefinitionKey);
    head.insert(head.end(), names.begin(), names.end());
    if (head.size() > kMaxColumns) return Fail("tabellen har flere kolonner enn et regneark");
    widths_.assign(head.size(), 0);
    for (size_t i = 0; i < head.size(); ++i) {
      Fit(Column(i), head[i]);
      if (!Check(worksheet_write_string(sheet_, 0, Column(i), head[i].c_str(), bold_))) {
        return false;
      }
    }
    worksheet_freeze_panes(sheet_, 1, 0);
    return true;
  }

  bool Row(int32_t pos, std::string_view definition, const std::vector<Cell>& cells,
           const std::vector<uint16_t>& types) override {
    if (++row_ >= kMaxRows) return Fail("listen har flere poster enn et regneark har rader");
    size_t column = 0;
    const auto row = static_cast<lxw_row_t>(row_);
    if (pos_column_) {
      if (!Check(worksheet_write_number(sheet_, row, Column(column), pos, nullptr))) return false;
      Fit(Column(column++), std::to_string(pos));
    }
    if (definition_column_) {
      text_.assign(definition);
      if (!WriteText(row, Column(column), text_)) return false;
      Fit(Column(column++), text_);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
      if (!WriteCell(row, Column(column + i), cells[i], types[i])) return false;
    }
    return true;
  }

  // Each column as wide as its head and the longest value of the first rows, within bounds: a
  // date or a name is then read without widening its column by hand.
  bool Finish() {
    for (size_t i = 0; i < widths_.size(); ++i) {
      const double width = std::clamp(widths_[i] + 2.0, 8.0, 60.0);
      if (!Check(worksheet_set_column(sheet_, Column(i), Column(i), width, nullptr))) return false;
    }
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  static lxw_col_t Column(size_t i) { return static_cast<lxw_col_t>(i); }

  bool WriteCell(lxw_row_t row, lxw_col_t column, const Cell& cell, uint16_t type) {
    switch (cell.kind) {
      case CellKind::kTrue:
      case CellKind::kFalse:
        Fit(column, "FALSE");
        return Check(
            worksheet_write_boolean(sheet_, row, column, cell.kind == CellKind::kTrue, nullptr));
      case CellKind::kNumber: {
        // A number the sheet's double cannot hold (an 8-byte integer past 2^53, an extended
        // real) stays whole as its text.
        const double number = std::strtod(cell.text.c_str(), nullptr);
        Fit(column, cell.text);
        if (ShortestReal(number) == cell.text || IsWholeText(number, cell.text)) {
          return Check(worksheet_write_number(sheet_, row, column, number, nullptr));
        }
        return WriteText(row, column, cell.text);
      }
      case CellKind::kString: {
        const JsonKind kind = TraitsOf(type).json;
        lxw_datetime date;
        bool has_time = false;
        if ((kind == JsonKind::kDateTime || kind == JsonKind::kPackedDate) &&
            ParseIso(cell.text, &date, &has_time)) {
          Fit(column, cell.text);
          lxw_format* format = !has_time                               ? date_
                               : cell.text.find('.') != cell.text.npos ? fraction_
                                                                       : date_time_;
          return Check(worksheet_write_datetime(sheet_, row, column, &date, format));
        }
        return WriteText(row, column, cell.text);
      }
      default:
        return true;  // null and absent: an empty cell
    }
  }

  // "1099511627776" and the like: an integer's text that the double holds exactly.
  static bool IsWholeText(double number, const std::string& text) {
    if (std::fabs(number) > 9007199254740992.0) return false;  // 2^53
    int64_t whole = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), whole);
    return ec == std::errc() && end == text.data() + text.size() &&
           static_cast<double>(whole) == number;
  }

  bool WriteText(lxw_row_t row, lxw_col_t column, const std::string& text) {
    if (text.empty()) return true;
    Fit(column, text);
    return Check(worksheet_write_string(sheet_, row, column, text.c_str(), nullptr));
  }

  // Widens the column to the text's characters, for the first kMeasuredRows rows.
  void Fit(lxw_col_t column, std::string_view utf8) {
    if (row_ > kMeasuredRows || column >= widths_.size()) return;
    const auto characters = static_cast<double>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    widths_[column] = std::max(widths_[column], characters);
  }

  bool Check(lxw_error status) {
    if (status == LXW_NO_ERROR) return true;
    return Fail(lxw_strerror(status));
  }
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  lxw_worksheet* sheet_;
  lxw_format* bold_;
  lxw_format* date_;
  lxw_format* date_time_;
  lxw_format* fraction_;
  static constexpr int64_t kMeasuredRows = 1000;
  int64_t row_ = 0;             // the last row written; the head is row 0
  std::vector<double> widths_;  // in characters
  bool pos_column_ = true;
  bool definition_column_ = false;
  std::string text_;
  std::string error_;
};

}  // namespace

bool WorkbookSupported() {
  return true;
}

std::string SheetName(std::string_view utf8) {
  std::string name;
  size_t characters = 0;
  for (size_t i = 0; i < utf8.size() && characters < 31; ++i) {
    const char c = utf8[i];
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    if (characters > 31) break;
    const bool refused = std::string_view("[]:*?/\\").find(c) != std::string_view::npos ||
                         static_cast<unsigned char>(c) < 0x20;
    name += refused ? '_' : c;
  }
  // A continuation byte cut from its lead would be no UTF-8.
  while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) {
    size_t lead = name.size() - 1;
    while (lead > 0 && (static_cast<unsigned char>(name[lead]) & 0xC0) == 0x80) --lead;
    const auto first = static_cast<unsigned char>(name[lead]);
    const size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    if (name.size() - lead == length) break;
    name.resize(lead);
  }
  if (!name.empty() && name.front() == '\'') name.front() = '_';
  if (!name.empty() && name.back() == '\'') name.back() = '_';
  return name.empty() ? "Liste" : name;
}

TableEnd WriteWorkbook(DatabaseFile& db, int32_t pos, const TableStyle& style, const Text& path,
                       std::string_view sheet_name, const std::function<bool(int64_t)>& tick,
                       std::string* error, std::string* unknown_column) {
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;
  const std::string file = PlatformPath(path).string();
  lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
  if (book == nullptr) {
    *error = "kan ikke lage arbeidsboken";
    return TableEnd::kSinkFailed;
  }
  const std::string name = SheetName(sheet_name);
  lxw_worksheet* worksheet = workbook_add_worksheet(book, name.c_str());
  Sheet sheet(book, worksheet);
  TableEnd end = WriteCellTable(db, pos, style, sheet, tick, unknown_column);
  if (end != TableEnd::kSinkFailed && end != TableEnd::kUnknownColumn && !sheet.Finish()) {
    end = TableEnd::kSinkFailed;
  }
  if (end == TableEnd::kSinkFailed) *error = sheet.error();
  // The workbook is put together, and its file written, only now.
  if (const lxw_error closed = workbook_close(book); closed != LXW_NO_ERROR) {
    if (end != TableEnd::kSinkFailed) *error = lxw_strerror(closed);
    end = TableEnd::kSinkFailed;
  }
  return end;
}

}  // namespace lat

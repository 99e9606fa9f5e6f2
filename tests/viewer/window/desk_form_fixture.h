// The window's tests: databases written into an in-memory file system, then a TDeskForm
// opened on them and read back by its pixels and its cursor.
#ifndef LAT_TESTS_VIEWER_WINDOW_DESK_FORM_FIXTURE_H_
#define LAT_TESTS_VIEWER_WINDOW_DESK_FORM_FIXTURE_H_

#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "tests/support/memory_file_system.h"
#include "viewer/window/deskunit.h"

namespace lat::testing {

constexpr int kRow = 13;         // row height of the window's font
constexpr int kSecondZone = 20;  // x in the margin zone from "00" up to "0000"
inline const QColor kYellowPixel(255, 255, 0);

// y inside screen row r (row 0 is the header).
int RowY(int r);
// "Data" with n records below it, named R1 to Rn.
Text DataList(int n);

class DeskFormFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The positions of the records, in outline order.
  std::vector<int32_t> MakeDatabase(const Text& path, std::string_view outline);
  // Turns the record at pos into a link to the record at target of another file.
  void MakeLink(const Text& path, int32_t pos, const Text& file, int32_t target);
  TDeskForm& Start(std::vector<Text> arguments);

  int32_t CursorPos() const;
  const QImage& Image() const;
  // Read at the far right, where no text reaches.
  QColor RowColour(int r) const;

  MemoryFileSystem fs_;  // outlives the form's database
  std::unique_ptr<TDeskForm> form_;
};

}  // namespace lat::testing

#endif  // LAT_TESTS_VIEWER_WINDOW_DESK_FORM_FIXTURE_H_

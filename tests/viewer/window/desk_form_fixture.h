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
#include "tests/support/database_fixture.h"
#include "viewer/window/deskunit.h"

namespace lat::testing {

constexpr int kRow = 13;         // row height of the window's font
constexpr int kSecondZone = 20;  // x in the margin zone from "00" up to "0000"
inline const QColor kYellowPixel(255, 255, 0);

// y inside screen row r (row 0 is the header).
int RowY(int r);
class DeskFormFixture : public DatabaseFixture {
 protected:
  void TearDown() override;

  TDeskForm& Start(std::vector<Text> arguments);

  int32_t CursorPos() const;
  const QImage& Image() const;
  // Read at the far right, where no text reaches.
  QColor RowColour(int r) const;

  std::unique_ptr<TDeskForm> form_;
};

}  // namespace lat::testing

#endif  // LAT_TESTS_VIEWER_WINDOW_DESK_FORM_FIXTURE_H_

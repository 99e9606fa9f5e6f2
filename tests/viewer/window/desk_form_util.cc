#include <QTest>
#include <utility>

#include "latapi/database_file.h"
#include "ls_reg/platform.h"
#include "tests/viewer/window/desk_form_fixture.h"

namespace lat::testing {

int RowY(int r) {
  return r * kRow + 6;
}

void DeskFormFixture::TearDown() {
  form_.reset();
  DatabaseFixture::TearDown();
}

TDeskForm& DeskFormFixture::Start(std::vector<Text> arguments) {
  Arguments() = std::move(arguments);
  form_ = std::make_unique<TDeskForm>();
  form_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  return *form_;
}

int32_t DeskFormFixture::CursorPos() const {
  return form_->Database().Datapointer.Current.Pos();
}

const QImage& DeskFormFixture::Image() const {
  return form_->PaintBox1->Image();
}

QColor DeskFormFixture::RowColour(int r) const {
  return Image().pixelColor(Image().width() - 2, RowY(r));
}

}  // namespace lat::testing

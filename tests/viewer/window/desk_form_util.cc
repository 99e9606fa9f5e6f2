#include <QTest>
#include <utility>

#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/options.h"
#include "latapi/record_builder.h"
#include "ls_reg/environment.h"
#include "ls_reg/platform.h"
#include "tests/support/test_db.h"
#include "tests/viewer/window/desk_form_fixture.h"

namespace lat::testing {

int RowY(int r) {
  return r * kRow + 6;
}

Text DataList(int n) {
  Text outline = "Data\n";
  for (int i = 1; i <= n; ++i) outline += "  R" + Dec(i) + "\n";
  return outline;
}

void DeskFormFixture::SetUp() {
  ResetLogForTesting();
  ResetEnvironmentForTesting();
  fs_.Install();
}

void DeskFormFixture::TearDown() {
  form_.reset();
  ResetEnvironmentForTesting();
  ReadOnlyDatabase() = false;
}

std::vector<int32_t> DeskFormFixture::MakeDatabase(const Text& path, std::string_view outline) {
  DatabaseFile db;
  EXPECT_TRUE(AttachNewDatabase(db, path));
  return BuildTree(db, outline);
}

void DeskFormFixture::MakeLink(const Text& path, int32_t pos, const Text& file, int32_t target) {
  DatabaseFile db;
  ASSERT_TRUE(AttachExistingDatabase(db, path));
  db.Datapointer.Load(pos);
  StoreLink(db, file, target, "");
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

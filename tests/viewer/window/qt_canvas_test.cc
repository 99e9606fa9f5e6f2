#include "viewer/window/qt_canvas.h"

#include <gtest/gtest.h>
#include <QFontMetrics>

#include "common/text.h"

namespace lat {
namespace {

QColor At(const QImage& image, int x, int y) {
  return image.pixelColor(x, y);
}

bool IsDark(const QColor& c) {
  return c.red() < 100 && c.green() < 100 && c.blue() < 100;
}

class QtCanvasTest : public ::testing::Test {
 protected:
  QtCanvasTest() : image_(40, 30, QImage::Format_RGB32), canvas_(&image_, ViewerFont()) {
    image_.fill(Qt::white);
  }

  QImage image_;
  QtCanvas canvas_;
};

// The layout was made for a 13-pixel row and a 7-pixel "0"; the discs' zones hang on them.
TEST_F(QtCanvasTest, FontMeasuresLikeTheDesignFont) {
  EXPECT_EQ(canvas_.TextHeight(W("jÅ")), 13);
  EXPECT_EQ(canvas_.TextWidth("0"), 7);
  EXPECT_EQ(canvas_.TextWidth("00"), 14);
  EXPECT_EQ(canvas_.TextWidth("0000"), 28);
  canvas_.SetBold(true);
  EXPECT_EQ(canvas_.TextHeight(W("jÅ")), 13);
  EXPECT_GT(canvas_.TextWidth("0000"), 28);
}

// Windows-1252 bytes are measured as the characters they stand for, not as broken UTF-8.
TEST_F(QtCanvasTest, MeasuresWindows1252Text) {
  QFontMetrics metrics(ViewerFont());
  EXPECT_EQ(canvas_.TextWidth("\xC5\xF8\x80"), metrics.horizontalAdvance(QString::fromUtf8("Åø€")));
}

TEST_F(QtCanvasTest, FillRectLeavesRightAndBottomEdgesOut) {
  canvas_.SetBrushColor(kNavy);
  canvas_.FillRect(Rect{2, 3, 5, 7});
  EXPECT_EQ(At(image_, 2, 3), QColor(0, 0, 128));
  EXPECT_EQ(At(image_, 4, 6), QColor(0, 0, 128));
  EXPECT_EQ(At(image_, 5, 6), QColor(Qt::white));
  EXPECT_EQ(At(image_, 4, 7), QColor(Qt::white));
  EXPECT_EQ(At(image_, 1, 3), QColor(Qt::white));
}

TEST_F(QtCanvasTest, EllipseIsFilledWithTheBrushAndOutlinedInBlackInsideItsBox) {
  canvas_.SetBrushColor(kRed);
  canvas_.Ellipse(3, 3, 13, 13);
  EXPECT_EQ(At(image_, 8, 8), QColor(255, 0, 0));
  EXPECT_TRUE(IsDark(At(image_, 3, 8)));
  EXPECT_TRUE(IsDark(At(image_, 8, 12)));
  for (int i = 0; i < 16; ++i) {  // nothing outside the box, right and bottom edges excluded
    EXPECT_EQ(At(image_, 2, i), QColor(Qt::white));
    EXPECT_EQ(At(image_, 13, i), QColor(Qt::white));
    EXPECT_EQ(At(image_, i, 13), QColor(Qt::white));
  }
}

TEST_F(QtCanvasTest, TextOutFillsItsCellWithTheBrushAndDrawsInTheFontColour) {
  canvas_.SetBrushColor(kYellow);
  canvas_.SetFontColor(kBlack);
  canvas_.TextOut(2, 4, "\xC5");  // Å
  const int width = canvas_.TextWidth("\xC5");
  EXPECT_EQ(At(image_, 2, 4), QColor(255, 255, 0));
  EXPECT_EQ(At(image_, 2 + width - 1, 4 + 12), QColor(255, 255, 0));
  EXPECT_EQ(At(image_, 2 + width, 4), QColor(Qt::white));
  EXPECT_EQ(At(image_, 2, 4 + 13), QColor(Qt::white));
  bool inked = false;
  for (int x = 2; x < 2 + width; ++x) {
    for (int y = 4; y < 17; ++y) inked = inked || IsDark(At(image_, x, y));
  }
  EXPECT_TRUE(inked);
}

// The window replaces the image when the paint box is resized; the canvas follows.
TEST_F(QtCanvasTest, ClipRectFollowsTheImage) {
  EXPECT_EQ(canvas_.ClipRect(), (Rect{0, 0, 40, 30}));
  image_ = QImage(514, 472, QImage::Format_RGB32);
  EXPECT_EQ(canvas_.ClipRect(), (Rect{0, 0, 514, 472}));
  image_ = QImage();
  canvas_.FillRect(Rect{0, 0, 10, 10});  // nothing to draw on, and no harm done
  canvas_.TextOut(0, 0, "x");
  EXPECT_EQ(canvas_.ClipRect(), (Rect{0, 0, 0, 0}));
}

}  // namespace
}  // namespace lat

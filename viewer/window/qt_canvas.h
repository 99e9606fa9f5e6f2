// QtCanvas: the painter's drawing surface in the window, drawing into the paint box's backing
// image. Texts arrive as Windows-1252 bytes and become UTF-8 only here, when drawn or measured.
#ifndef LAT_VIEWER_WINDOW_QT_CANVAS_H_
#define LAT_VIEWER_WINDOW_QT_CANVAS_H_

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "viewer/canvas.h"

namespace lat {

// The window's font: the design-time 11-pixel sans serif, here DejaVu Sans at 11 pixels, whose
// metrics (row height 13, "0" 7 wide) match those the layout was made for; other sizes for
// larger or smaller text.
QFont ViewerFont(int pixels = 11);

class QtCanvas : public Canvas {
 public:
  // Draws into *image, which its owner may replace (on a resize) between calls. The image may
  // have a device pixel ratio: the canvas then draws in its device-independent units.
  QtCanvas(QImage* image, const QFont& font);

  // Texts are measured and drawn in this font from now on.
  void SetFont(const QFont& font);

  int32_t TextWidth(std::string_view text) override;
  int32_t TextHeight(std::string_view text) override;
  // Like the platform's text output: the text's cell is filled with the brush colour first.
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  void FillRect(const Rect& r) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  Rect ClipRect() override;
  void SetBrushColor(Color c) override { brush_ = c; }
  void SetFontColor(Color c) override { font_color_ = c; }
  void SetBold(bool bold) override { bold_ = bold; }

 private:
  const QFont& CurrentFont() const { return bold_ ? bold_font_ : font_; }
  const QFontMetrics& Metrics() const { return bold_ ? bold_metrics_ : metrics_; }
  // A painter on the image, or none when the image is empty.
  bool Begin(QPainter& painter);

  QImage* image_;
  QFont font_;
  QFont bold_font_;
  QFontMetrics metrics_;
  QFontMetrics bold_metrics_;
  Color brush_ = kWhite;
  Color font_color_ = kBlack;
  bool bold_ = false;
};

}  // namespace lat

#endif  // LAT_VIEWER_WINDOW_QT_CANVAS_H_

#include "viewer/window/qt_canvas.h"

#include <QString>

#include "common/text.h"

namespace lat {
namespace {

QString ToQString(std::string_view cp1252) {
  return QString::fromUtf8(ToUtf8(cp1252));
}

QColor ToQColor(Color c) {
  return QColor(c.r, c.g, c.b);
}

QFont Emboldened(QFont font) {
  font.setBold(true);
  return font;
}

}  // namespace

QFont ViewerFont(int pixels) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixels);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QtCanvas::QtCanvas(QImage* image, const QFont& font)
    : image_(image),
      font_(font),
      bold_font_(Emboldened(font)),
      metrics_(font_),
      bold_metrics_(bold_font_) {}

void QtCanvas::SetFont(const QFont& font) {
  font_ = font;
  bold_font_ = Emboldened(font);
  metrics_ = QFontMetrics(font_);
  bold_metrics_ = QFontMetrics(bold_font_);
}

int32_t QtCanvas::TextWidth(std::string_view text) {
  return Metrics().horizontalAdvance(ToQString(text));
}

// The height of the font's cell, whatever the text, as the layout expects.
int32_t QtCanvas::TextHeight(std::string_view) {
  return Metrics().height();
}

bool QtCanvas::Begin(QPainter& painter) {
  if (image_->isNull()) return false;
  return painter.begin(image_);
}

void QtCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  QPainter painter;
  if (!Begin(painter)) return;
  const QString s = ToQString(text);
  painter.fillRect(x, y, Metrics().horizontalAdvance(s), Metrics().height(), ToQColor(brush_));
  painter.setFont(CurrentFont());
  painter.setPen(ToQColor(font_color_));
  painter.drawText(x, y + Metrics().ascent(), s);
}

// Right and Bottom are outside the rectangle.
void QtCanvas::FillRect(const Rect& r) {
  QPainter painter;
  if (!Begin(painter)) return;
  painter.fillRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, ToQColor(brush_));
}

// The outline stays inside the box, its right and bottom edges excluded, as on the design
// platform; so the disc never spills into the neighbouring click zone.
void QtCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  QPainter painter;
  if (!Begin(painter)) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(ToQColor(brush_));
  painter.drawEllipse(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
}

Rect QtCanvas::ClipRect() {
  const QSize size = image_->deviceIndependentSize().toSize();
  return Rect{0, 0, size.width(), size.height()};
}

}  // namespace lat

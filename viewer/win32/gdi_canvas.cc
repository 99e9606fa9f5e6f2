#include "viewer/win32/gdi_canvas.h"

#include <algorithm>
#include <string>

#include "common/wide_text.h"

namespace lat {
namespace {

COLORREF ToColorRef(Color c) {
  return RGB(c.r, c.g, c.b);
}

HFONT MakeFont(int32_t pixels, bool bold) {
  return CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
}

}  // namespace

GdiCanvas::GdiCanvas(int32_t pixels) : dc_(CreateCompatibleDC(nullptr)) {
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  SetFontSize(pixels);
}

void GdiCanvas::SetDpi(int32_t dpi) {
  if (dpi <= 0 || dpi == dpi_) return;
  dpi_ = dpi;
  SetFontSize(pixels_);
}

GdiCanvas::~GdiCanvas() {
  if (first_bitmap_) SelectObject(dc_, first_bitmap_);
  if (bitmap_) DeleteObject(bitmap_);
  FreeFonts();
  DeleteDC(dc_);
}

void GdiCanvas::FreeFonts() {
  if (first_font_) SelectObject(dc_, first_font_);
  if (font_) DeleteObject(font_);
  if (bold_font_) DeleteObject(bold_font_);
  if (pen_) DeleteObject(pen_);
  font_ = bold_font_ = nullptr;
  pen_ = nullptr;
}

void GdiCanvas::SetFontSize(int32_t pixels) {
  FreeFonts();
  pixels_ = pixels;
  const int32_t shown = MulDiv(pixels, dpi_, 96);
  font_ = MakeFont(shown, false);
  bold_font_ = MakeFont(shown, true);
  pen_ = CreatePen(PS_SOLID, std::max(1, MulDiv(1, dpi_, 96)), RGB(0, 0, 0));
  HGDIOBJ before = SelectObject(dc_, bold_ ? bold_font_ : font_);
  if (!first_font_) first_font_ = before;
}

void GdiCanvas::SetBold(bool bold) {
  bold_ = bold;
  SelectObject(dc_, bold ? bold_font_ : font_);
}

void GdiCanvas::Fit(int32_t width, int32_t height) {
  if (width == width_ && height == height_) return;
  if (first_bitmap_) SelectObject(dc_, first_bitmap_);
  if (bitmap_) DeleteObject(bitmap_);
  bitmap_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_) return;
  HGDIOBJ before = SelectObject(dc_, bitmap_);
  if (!first_bitmap_) first_bitmap_ = before;
  bits_ = static_cast<uint32_t*>(bits);
  width_ = width;
  height_ = height;
  PatBlt(dc_, 0, 0, width, height, WHITENESS);
}

int32_t GdiCanvas::TextWidth(std::string_view text) {
  const std::wstring wide = WideText(text);
  SIZE size{};
  GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
  return size.cx;
}

// The height of the font's cell, whatever the text, as the layout expects.
int32_t GdiCanvas::TextHeight(std::string_view) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc_, &metrics);
  return metrics.tmHeight;
}

void GdiCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (!bitmap_) return;
  const std::wstring wide = WideText(text);
  SetBkMode(dc_, OPAQUE);
  SetBkColor(dc_, ToColorRef(brush_));
  SetTextColor(dc_, ToColorRef(font_color_));
  TextOutW(dc_, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

// Right and Bottom are outside the rectangle, for GDI as for the layout.
void GdiCanvas::FillRect(const Rect& r) {
  if (!bitmap_) return;
  HBRUSH brush = CreateSolidBrush(ToColorRef(brush_));
  const RECT area{r.Left, r.Top, r.Right, r.Bottom};
  ::FillRect(dc_, &area, brush);
  DeleteObject(brush);
}

// GDI's own ellipse: the outline in black, a pixel of 96 DPI wide, inside the box without its right
// and bottom edges.
void GdiCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!bitmap_) return;
  HBRUSH brush = CreateSolidBrush(ToColorRef(brush_));
  HGDIOBJ old_brush = SelectObject(dc_, brush);
  HGDIOBJ old_pen = SelectObject(dc_, pen_);
  ::Ellipse(dc_, x1, y1, x2, y2);
  SelectObject(dc_, old_pen);
  SelectObject(dc_, old_brush);
  DeleteObject(brush);
}

}  // namespace lat

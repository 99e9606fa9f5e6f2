// GdiCanvas: the painter's drawing surface in the Windows window. It draws with GDI into a DIB
// section, the paint box's backing image, which keeps what was drawn until drawn over; the
// paint box's WM_PAINT only copies it to the screen. Texts arrive as Windows-1252 bytes and
// reach GDI as UTF-16.
#ifndef LAT_VIEWER_WIN32_GDI_CANVAS_H_
#define LAT_VIEWER_WIN32_GDI_CANVAS_H_

#include "viewer/win32/system.h"

#include <cstdint>

#include "viewer/canvas.h"

namespace lat {

class GdiCanvas : public Canvas {
 public:
  // The design-time font, "MS Sans Serif" (where it is missing, the system puts its own
  // equivalent in its place), pixels high.
  explicit GdiCanvas(int32_t pixels);
  ~GdiCanvas() override;
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;

  // A new white image of that size, when the size changed.
  void Fit(int32_t width, int32_t height);
  // Texts are measured and drawn this many pixels high from now on, pixels of 96 DPI.
  void SetFontSize(int32_t pixels);
  // The screen's dots per inch: fonts and outlines are made for it, so the rows are drawn in
  // the screen's own pixels, crisp when the system scales by 150 or 200 %.
  void SetDpi(int32_t dpi);

  // The image: a memory DC to copy from, and its pixels as 32-bit BGRX rows, top first.
  HDC dc() const { return dc_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  const uint32_t* pixels() const { return bits_; }

  int32_t TextWidth(std::string_view text) override;
  int32_t TextHeight(std::string_view text) override;
  // The text's cell is filled with the brush colour first, as the design platform did.
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  void FillRect(const Rect& r) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  Rect ClipRect() override { return Rect{0, 0, width_, height_}; }
  void SetBrushColor(Color c) override { brush_ = c; }
  void SetFontColor(Color c) override { font_color_ = c; }
  void SetBold(bool bold) override;

 private:
  void FreeFonts();

  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ first_bitmap_ = nullptr;  // the DC's own, put back before the DIB is freed
  HGDIOBJ first_font_ = nullptr;
  uint32_t* bits_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  HFONT font_ = nullptr;
  HFONT bold_font_ = nullptr;
  int32_t pixels_ = 0;
  int32_t dpi_ = 96;
  HPEN pen_ = nullptr;  // the outline of the discs
  Color brush_ = kWhite;
  Color font_color_ = kBlack;
  bool bold_ = false;
};

}  // namespace lat

#endif  // LAT_VIEWER_WIN32_GDI_CANVAS_H_

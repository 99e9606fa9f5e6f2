// The drawing surface the painter works on. Three canvases implement it: QtCanvas draws into
// the window's backing image, RecordingCanvas keeps what was drawn for tests and benchmarks,
// GridCanvas draws characters for a terminal.
#ifndef LAT_VIEWER_CANVAS_H_
#define LAT_VIEWER_CANVAS_H_

#include <cstdint>
#include <string_view>

namespace lat {

struct Color {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Color&) const = default;
};

constexpr Color kWhite{255, 255, 255};
constexpr Color kBlack{0, 0, 0};
constexpr Color kYellow{255, 255, 0};
constexpr Color kGrey{128, 128, 128};
constexpr Color kNavy{0, 0, 128};
constexpr Color kRed{255, 0, 0};

struct Rect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const Rect&) const = default;
};

// Texts are Windows-1252 bytes.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual int32_t TextWidth(std::string_view text) = 0;
  virtual int32_t TextHeight(std::string_view text) = 0;
  virtual void TextOut(int32_t x, int32_t y, std::string_view text) = 0;
  // Fills with the brush colour.
  virtual void FillRect(const Rect& r) = 0;
  // An ellipse inside the box, filled with the brush colour, outlined by the default pen.
  virtual void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  virtual Rect ClipRect() = 0;
  virtual void SetBrushColor(Color c) = 0;
  virtual void SetFontColor(Color c) = 0;
  virtual void SetBold(bool bold) = 0;
  // False while texts drawn would be thrown away: the painter then neither formats them nor
  // reads what they are made of.
  virtual bool DrawsText() { return true; }
};

}  // namespace lat

#endif  // LAT_VIEWER_CANVAS_H_

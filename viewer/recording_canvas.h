// A canvas that keeps what was drawn, for tests and benchmarks. Texts go to one shared buffer,
// so that once the log has grown, drawing again after Clear allocates nothing.
#ifndef LAT_VIEWER_RECORDING_CANVAS_H_
#define LAT_VIEWER_RECORDING_CANVAS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/canvas.h"

namespace lat {

// Every byte of a text is char_width wide; every text is text_height high.
struct CanvasMetrics {
  int32_t char_width = 7;
  int32_t text_height = 13;
  Rect clip{0, 0, 514, 472};
};

enum class DrawKind : uint8_t { kText, kFill, kEllipse };

struct DrawCall {
  DrawKind kind = DrawKind::kText;
  Rect box;           // a text: Left and Top are where it was drawn
  Color color;        // a text: the font colour; a fill or an ellipse: the brush colour
  bool bold = false;  // texts only
  uint32_t text_begin = 0;
  uint32_t text_size = 0;
};

// A text out as tests compare it.
struct TextCall {
  int32_t x = 0, y = 0;
  std::string text;
  Color color;
  bool bold = false;
  bool operator==(const TextCall&) const = default;
};

class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(const CanvasMetrics& metrics = {}) : metrics_(metrics) {}

  int32_t TextWidth(std::string_view text) override;
  int32_t TextHeight(std::string_view text) override;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  void FillRect(const Rect& r) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  Rect ClipRect() override { return metrics_.clip; }
  void SetBrushColor(Color c) override { brush_ = c; }
  void SetFontColor(Color c) override { font_ = c; }
  void SetBold(bool bold) override { bold_ = bold; }

  void SetClipRect(const Rect& clip) { metrics_.clip = clip; }
  void SetTextMetrics(int32_t char_width, int32_t text_height) {
    metrics_.char_width = char_width;
    metrics_.text_height = text_height;
  }
  // Forgets the calls, keeping the memory for the next ones; the drawing state stays.
  void Clear();

  const std::vector<DrawCall>& calls() const { return calls_; }
  std::string_view TextOf(const DrawCall& call) const;
  std::vector<TextCall> Texts() const;
  std::vector<DrawCall> Calls(DrawKind kind) const;

  Color brush() const { return brush_; }
  Color font_color() const { return font_; }
  bool bold() const { return bold_; }

 private:
  void Add(DrawKind kind, const Rect& box, Color color);

  CanvasMetrics metrics_;
  std::vector<DrawCall> calls_;
  std::string texts_;
  Color brush_ = kWhite;
  Color font_ = kBlack;
  bool bold_ = false;
};

}  // namespace lat

#endif  // LAT_VIEWER_RECORDING_CANVAS_H_

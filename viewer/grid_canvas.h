// A canvas of characters, for showing the viewer's screen on a terminal. Every byte of a text
// is one cell wide and every text one line high, so the painter's margin is 4 cells and its
// discs shrink to single characters: '<' for a parent, '>' for a sub-list, '@' for a link to
// another database, and '*' in cell 1 of the selected row.
#ifndef LAT_VIEWER_GRID_CANVAS_H_
#define LAT_VIEWER_GRID_CANVAS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/canvas.h"

namespace lat {

class GridCanvas : public Canvas {
 public:
  // Wide enough for a caption (255 characters) and a row of many columns; cells further right
  // are clipped, so that a damaged column width cannot make a line huge.
  static constexpr int32_t kDefaultWidth = 4096;

  explicit GridCanvas(int32_t lines = 1, int32_t width = kDefaultWidth);

  int32_t TextWidth(std::string_view text) override;
  int32_t TextHeight(std::string_view text) override;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  void FillRect(const Rect& r) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  Rect ClipRect() override { return {0, 0, width_, LineCount()}; }
  void SetBrushColor(Color c) override { brush_ = c; }
  void SetFontColor(Color) override {}
  void SetBold(bool) override {}

  int32_t LineCount() const { return static_cast<int32_t>(lines_.size()); }
  // Keeps the lines that stay; new lines are blank.
  void SetLineCount(int32_t lines);
  // Every line blank again, their room kept for the next texts.
  void Clear();
  // Line y without its trailing blanks, as Windows-1252 bytes.
  std::string_view Line(int32_t y) const;

 private:
  // Cell (x, y), grown as needed; nullptr outside the grid.
  char* Cell(int32_t x, int32_t y);

  std::vector<std::string> lines_;
  int32_t width_;
  Color brush_ = kWhite;
};

}  // namespace lat

#endif  // LAT_VIEWER_GRID_CANVAS_H_

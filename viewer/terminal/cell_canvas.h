// CellCanvas: the paint box of the terminal. Its characters are those of a GridCanvas, so that
// the rows, the margin's marks and what the right edge cuts are what `lattisan show` prints;
// beside each character it keeps the colours and the weight it was drawn in, and which lines
// were drawn on since the screen last took them.
#ifndef LAT_VIEWER_TERMINAL_CELL_CANVAS_H_
#define LAT_VIEWER_TERMINAL_CELL_CANVAS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "viewer/canvas.h"
#include "viewer/grid_canvas.h"

namespace lat {

// How a cell is drawn: the colour behind it, its character's colour and weight.
struct CellLook {
  Color back = kWhite;
  Color ink = kBlack;
  bool bold = false;
  bool operator==(const CellLook&) const = default;
};

class CellCanvas : public Canvas {
 public:
  explicit CellCanvas(int32_t lines = 0, int32_t width = 0) { Resize(lines, width); }

  int32_t TextWidth(std::string_view text) override { return grid_.TextWidth(text); }
  int32_t TextHeight(std::string_view text) override { return grid_.TextHeight(text); }
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  void FillRect(const Rect& r) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  Rect ClipRect() override { return grid_.ClipRect(); }
  void SetBrushColor(Color c) override;
  void SetFontColor(Color c) override { font_ = c; }
  void SetBold(bool bold) override { bold_ = bold; }

  // A blank paint box of that size; every line counts as drawn on.
  void Resize(int32_t lines, int32_t width);
  int32_t LineCount() const { return grid_.LineCount(); }
  int32_t Width() const { return width_; }

  // Line y's characters (Windows-1252, without trailing blanks) and the looks of all its cells.
  std::string_view Line(int32_t y) const { return grid_.Line(y); }
  const CellLook& Look(int32_t x, int32_t y) const;

  // The lines drawn on since the last call, in order; none are left marked.
  std::vector<int32_t> TakeChangedLines();
  // Every line counts as drawn on: the screen lost them (a box was shown over them).
  void MarkAllChanged() { changed_.assign(changed_.size(), true); }

 private:
  CellLook* LookAt(int32_t x, int32_t y);
  void Touch(int32_t y);

  GridCanvas grid_;
  int32_t width_ = 0;
  std::vector<CellLook> looks_;  // line by line, width_ a line
  std::vector<bool> changed_;
  Color brush_ = kWhite;
  Color font_ = kBlack;
  bool bold_ = false;
};

}  // namespace lat

#endif  // LAT_VIEWER_TERMINAL_CELL_CANVAS_H_

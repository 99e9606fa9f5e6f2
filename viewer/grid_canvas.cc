#include "viewer/grid_canvas.h"

#include <algorithm>

namespace lat {
namespace {

constexpr int32_t kSelectionMarkCell = 1;

char DiscMark(Color brush) {
  if (brush == kRed) return '<';
  if (brush == kNavy) return '>';
  if (brush == kYellow) return '@';
  return 'o';
}

}  // namespace

GridCanvas::GridCanvas(int32_t lines, int32_t width) : width_(std::max(width, 0)) {
  SetLineCount(lines);
}

int32_t GridCanvas::TextWidth(std::string_view text) {
  return static_cast<int32_t>(text.size());
}

int32_t GridCanvas::TextHeight(std::string_view) {
  return 1;
}

void GridCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (y < 0 || y >= LineCount() || text.empty()) return;
  // Cells left of the grid are clipped, as are those past its width.
  const int64_t skipped = std::max<int64_t>(-int64_t{x}, 0);
  if (skipped >= static_cast<int64_t>(text.size())) return;
  const int64_t left = int64_t{x} + skipped;
  const int64_t right = std::min<int64_t>(int64_t{x} + static_cast<int64_t>(text.size()), width_);
  if (left >= right) return;
  std::string& line = lines_[static_cast<size_t>(y)];
  if (line.size() < static_cast<size_t>(right)) line.resize(static_cast<size_t>(right), ' ');
  text.substr(static_cast<size_t>(skipped), static_cast<size_t>(right - left))
      .copy(line.data() + left, static_cast<size_t>(right - left));
}

// Blank cells past the end of a line need not be stored: lines are shown without them.
void GridCanvas::FillRect(const Rect& r) {
  const int32_t top = std::max(r.Top, 0);
  const int32_t bottom = std::min(r.Bottom, LineCount());
  for (int32_t y = top; y < bottom; ++y) {
    std::string& line = lines_[static_cast<size_t>(y)];
    const int64_t end = std::min<int64_t>(r.Right, static_cast<int64_t>(line.size()));
    for (int64_t x = std::max(r.Left, 0); x < end; ++x) line[static_cast<size_t>(x)] = ' ';
    if (brush_ != kYellow || r.Left > kSelectionMarkCell || kSelectionMarkCell >= r.Right) continue;
    if (char* cell = Cell(kSelectionMarkCell, y)) *cell = '*';
  }
}

void GridCanvas::Ellipse(int32_t x1, int32_t y1, int32_t, int32_t) {
  if (char* cell = Cell(x1, y1)) *cell = DiscMark(brush_);
}

void GridCanvas::SetLineCount(int32_t lines) {
  lines_.resize(static_cast<size_t>(std::max(lines, 0)));
}

void GridCanvas::Clear() {
  for (std::string& line : lines_) line.clear();
}

std::string_view GridCanvas::Line(int32_t y) const {
  if (y < 0 || y >= LineCount()) return {};
  std::string_view line = lines_[static_cast<size_t>(y)];
  const size_t end = line.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

char* GridCanvas::Cell(int32_t x, int32_t y) {
  if (x < 0 || x >= width_ || y < 0 || y >= LineCount()) return nullptr;
  std::string& line = lines_[static_cast<size_t>(y)];
  if (line.size() <= static_cast<size_t>(x)) line.resize(static_cast<size_t>(x) + 1, ' ');
  return &line[static_cast<size_t>(x)];
}

}  // namespace lat

#include "viewer/terminal/cell_canvas.h"

#include <algorithm>

namespace lat {

void CellCanvas::Resize(int32_t lines, int32_t width) {
  lines = std::max(lines, 0);
  width_ = std::max(width, 0);
  grid_ = GridCanvas(lines, width_);
  looks_.assign(static_cast<size_t>(lines) * static_cast<size_t>(width_), CellLook{});
  changed_.assign(static_cast<size_t>(lines), true);
}

void CellCanvas::SetBrushColor(Color c) {
  brush_ = c;
  grid_.SetBrushColor(c);
}

void CellCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  grid_.TextOut(x, y, text);
  const int64_t end = std::min<int64_t>(int64_t{x} + static_cast<int64_t>(text.size()), width_);
  for (int64_t column = std::max(x, 0); column < end; ++column) {
    if (CellLook* look = LookAt(static_cast<int32_t>(column), y)) {
      look->ink = font_;
      look->bold = bold_;
    }
  }
  Touch(y);
}

void CellCanvas::FillRect(const Rect& r) {
  grid_.FillRect(r);
  const int32_t top = std::max(r.Top, 0);
  const int32_t bottom = std::min(r.Bottom, LineCount());
  const int32_t left = std::max(r.Left, 0);
  const int32_t right = std::min(r.Right, width_);
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) *LookAt(x, y) = CellLook{brush_, kBlack, false};
    Touch(y);
  }
}

// The disc is its mark in the disc's colour, on what was behind it.
void CellCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  grid_.Ellipse(x1, y1, x2, y2);
  if (CellLook* look = LookAt(x1, y1)) {
    look->ink = brush_;
    look->bold = true;
  }
  Touch(y1);
}

const CellLook& CellCanvas::Look(int32_t x, int32_t y) const {
  static const CellLook kBlank;
  if (x < 0 || x >= width_ || y < 0 || y >= LineCount()) return kBlank;
  return looks_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

CellLook* CellCanvas::LookAt(int32_t x, int32_t y) {
  if (x < 0 || x >= width_ || y < 0 || y >= LineCount()) return nullptr;
  return &looks_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void CellCanvas::Touch(int32_t y) {
  if (y >= 0 && y < LineCount()) changed_[static_cast<size_t>(y)] = true;
}

std::vector<int32_t> CellCanvas::TakeChangedLines() {
  std::vector<int32_t> lines;
  for (int32_t y = 0; y < LineCount(); ++y) {
    if (!changed_[static_cast<size_t>(y)]) continue;
    changed_[static_cast<size_t>(y)] = false;
    lines.push_back(y);
  }
  return lines;
}

}  // namespace lat

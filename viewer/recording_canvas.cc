#include "viewer/recording_canvas.h"

namespace lat {

int32_t RecordingCanvas::TextWidth(std::string_view text) {
  return static_cast<int32_t>(text.size()) * metrics_.char_width;
}

int32_t RecordingCanvas::TextHeight(std::string_view) {
  return metrics_.text_height;
}

void RecordingCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  Add(DrawKind::kText, {x, y, x + TextWidth(text), y + metrics_.text_height}, font_);
  calls_.back().bold = bold_;
  calls_.back().text_begin = static_cast<uint32_t>(texts_.size());
  calls_.back().text_size = static_cast<uint32_t>(text.size());
  texts_.append(text);
}

void RecordingCanvas::FillRect(const Rect& r) {
  Add(DrawKind::kFill, r, brush_);
}

void RecordingCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Add(DrawKind::kEllipse, {x1, y1, x2, y2}, brush_);
}

void RecordingCanvas::Clear() {
  calls_.clear();
  texts_.clear();
}

std::string_view RecordingCanvas::TextOf(const DrawCall& call) const {
  return std::string_view(texts_).substr(call.text_begin, call.text_size);
}

std::vector<TextCall> RecordingCanvas::Texts() const {
  std::vector<TextCall> texts;
  for (const DrawCall& call : calls_) {
    if (call.kind != DrawKind::kText) continue;
    texts.push_back(
        {call.box.Left, call.box.Top, std::string(TextOf(call)), call.color, call.bold});
  }
  return texts;
}

std::vector<DrawCall> RecordingCanvas::Calls(DrawKind kind) const {
  std::vector<DrawCall> found;
  for (const DrawCall& call : calls_) {
    if (call.kind == kind) found.push_back(call);
  }
  return found;
}

void RecordingCanvas::Add(DrawKind kind, const Rect& box, Color color) {
  DrawCall call;
  call.kind = kind;
  call.box = box;
  call.color = color;
  calls_.push_back(call);
}

}  // namespace lat

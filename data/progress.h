// The progress line of a long run on the terminal's stderr, from about half a second into the
// run: the records visited, out of the records the pass will visit when an earlier pass counted
// them. A walk cannot know beforehand how many records it will reach (the file's size bounds
// them only loosely), so a first pass shows its count alone. Nothing when stderr is no terminal.
#ifndef LAT_DATA_PROGRESS_H_
#define LAT_DATA_PROGRESS_H_

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace lat {

// Where progress goes: set once by the program from what its standard streams are.
struct ProgressTerminal {
  std::ostream* sink = nullptr;     // stderr when it is a terminal, else none
  bool shared_with_output = false;  // stdout is that terminal too
  std::function<double()> clock;    // seconds; empty: the steady clock
};
ProgressTerminal& Progress();
// Sends progress to stderr when it is a terminal.
void UseTerminalForProgress();

class ProgressLine {
 public:
  static constexpr double kDelay = 0.5;     // seconds before the line first shows
  static constexpr double kInterval = 0.1;  // seconds between redraws

  // out is the stream the command writes its result to, flushed before each draw.
  ProgressLine(std::string_view label, std::ostream& out);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // One record visited.
  void Tick() {
    ++count_;
    if (sink_ != nullptr && (count_ & 63) == 0) Update();
  }
  // Counting starts again under another label, for a second pass over the total records
  // the first one visited.
  void NextPass(std::string_view label, int64_t total) {
    label_ = label;
    total_ = total;
    count_ = 0;
  }
  int64_t count() const { return count_; }
  // Call before writing a line of the result: the line must not run into the progress text.
  void BeforeOutput() {
    if (shown_ && shared_) Erase();
  }

 private:
  double Seconds() const;
  void Update();
  void Draw();
  void Erase();

  std::ostream* sink_;
  bool shared_;
  std::ostream& out_;
  std::string label_;
  int64_t total_ = -1;  // below 0: not known
  int64_t count_ = 0;
  double start_ = 0;
  double next_ = 0;
  size_t width_ = 0;  // of the text drawn last
  bool shown_ = false;
};

}  // namespace lat

#endif  // LAT_DATA_PROGRESS_H_

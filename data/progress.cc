#include "data/progress.h"

#include <unistd.h>

#include <chrono>
#include <iostream>

#include "common/terminal.h"

namespace lat {

ProgressTerminal& Progress() {
  static ProgressTerminal terminal;
  return terminal;
}

void UseTerminalForProgress() {
  const bool terminal = isatty(STDERR_FILENO) != 0;
  Progress().sink = terminal ? &UnguardedErr() : nullptr;
  Progress().shared_with_output = terminal && isatty(STDOUT_FILENO) != 0;
}

ProgressLine::ProgressLine(std::string_view label, std::ostream& out)
    : sink_(Progress().sink), shared_(Progress().shared_with_output), out_(out), label_(label) {
  if (sink_ == nullptr) return;
  start_ = Seconds();
  next_ = start_ + kDelay;
}

ProgressLine::~ProgressLine() {
  if (!shown_) return;
  Draw();  // the count the pass ended at, all of the total
  Erase();
}

double ProgressLine::Seconds() const {
  if (Progress().clock) return Progress().clock();
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void ProgressLine::Update() {
  const double now = Seconds();
  if (now < next_) return;
  next_ = now + kInterval;
  Draw();
}

void ProgressLine::Draw() {
  std::string text = label_ + ": " + std::to_string(count_);
  if (total_ >= 0) text += " av " + std::to_string(total_);
  text += " poster";
  out_.flush();
  // Blanks over what is left of a longer text drawn before.
  const std::string tail(width_ > text.size() ? width_ - text.size() : 0, ' ');
  *sink_ << '\r' << text << tail << std::flush;
  width_ = text.size();
  shown_ = true;
}

void ProgressLine::Erase() {
  *sink_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  shown_ = false;
  width_ = 0;
}

}  // namespace lat

#include "data/pages_ahead.h"

#include <system_error>
#include <utility>

namespace lat {
namespace {

// Small enough that the helpers keep close together ahead of a walk down the file and stop
// soon once it is over, large enough that the system is asked seldom.
constexpr int64_t kPiece = int64_t{4} << 20;

}  // namespace

PagesAhead::PagesAhead(ReadView view, int threads) : view_(std::move(view)) {
  if (!view_.ok() || view_.size() <= kPiece) return;  // a small file: faulted in at once
  try {
    for (int i = 0; i < threads; ++i) helpers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // No more threads to be had: the walk faults the rest in itself.
  }
}

PagesAhead::~PagesAhead() {
  stop_.store(true, std::memory_order_relaxed);
  for (std::thread& helper : helpers_) helper.join();
}

void PagesAhead::Work() {
  while (!stop_.load(std::memory_order_relaxed)) {
    const int64_t at = next_.fetch_add(kPiece, std::memory_order_relaxed);
    // A system that cannot, or a file cut meanwhile: the walk finds out for itself.
    if (at >= view_.size() || !view_.Populate(at, kPiece)) break;
  }
}

}  // namespace lat

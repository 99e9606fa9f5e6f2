// The pages of a file that a command reads from end to end, entered into the page tables by
// helper threads while the command's walk runs. The walk's first touch of a page then finds it
// mapped instead of stopping for the system, which at a million records costs as much as the
// walk itself.
#ifndef LAT_DATA_PAGES_AHEAD_H_
#define LAT_DATA_PAGES_AHEAD_H_

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "latapi/read_view.h"

namespace lat {

class PagesAhead {
 public:
  // At most `threads` helpers, taking the file in pieces from its start; none for an empty
  // view or threads < 1.
  PagesAhead(ReadView view, int threads);
  // Stops the helpers after their current piece and waits for them.
  ~PagesAhead();
  PagesAhead(const PagesAhead&) = delete;
  PagesAhead& operator=(const PagesAhead&) = delete;

 private:
  void Work();

  ReadView view_;
  std::atomic<int64_t> next_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> helpers_;
};

}  // namespace lat

#endif  // LAT_DATA_PAGES_AHEAD_H_

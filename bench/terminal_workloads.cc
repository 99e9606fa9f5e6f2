// lattisan browse at the format's largest file as a user at a terminal sees it: End and Page Up
// in turn at the end of the list, each timed from the key written to the pseudo-terminal to the
// last byte of the screen it brings, read back from the terminal's side.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench/fixtures.h"

namespace lat::bench {
namespace {

using Clock = std::chrono::steady_clock;

// A screen is over once the program has written nothing for this long; its time is that of its
// last byte, so the wait adds nothing to the figure.
constexpr int kQuietMs = 20;
// Keys a repetition: each waits kQuietMs beside its own time.
constexpr int kKeys = 50;
constexpr unsigned short kLines = 37;  // 35 rows under the header, as the window's paint box
constexpr unsigned short kColumns = 100;
// What an xterm's End and Page Up send with the keypad on (browse turns it on).
constexpr std::string_view kEnd = "\033OF";
constexpr std::string_view kPageUp = "\033[5~";

// lattisan browse on a pseudo-terminal of its own, for the length of a workload.
class BrowseOnTerminal {
 public:
  explicit BrowseOnTerminal(const std::string& file) {
    winsize size{kLines, kColumns, 0, 0};
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lattisan").string();
    child_ = forkpty(&terminal_, nullptr, nullptr, &size);
    if (child_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      execl(program.c_str(), program.c_str(), "browse", file.c_str(), nullptr);
      _exit(127);
    }
    // The first screen, then the list's end once: its first walk there is "first layout max".
    ok_ = child_ > 0 && Screen() >= 0 && Key(kEnd) >= 0 && Key(kPageUp) >= 0;
  }
  ~BrowseOnTerminal() {
    if (child_ <= 0) return;
    Key("q");
    kill(child_, SIGTERM);
    waitpid(child_, nullptr, 0);
    close(terminal_);
  }
  bool ok() const { return ok_; }

  // Seconds from the key written to the last byte of the screen it brought; -1 when none came.
  double Key(std::string_view key) {
    const Clock::time_point start = Clock::now();
    if (write(terminal_, key.data(), key.size()) != static_cast<ssize_t>(key.size())) return -1;
    const double last = Screen();
    return last < 0 ? -1 : last - std::chrono::duration<double>(start.time_since_epoch()).count();
  }

 private:
  // The time of the last byte of the output that comes before the terminal goes quiet.
  double Screen() {
    double last = -1;
    char buffer[65536];
    for (;;) {
      pollfd ready{terminal_, POLLIN, 0};
      if (poll(&ready, 1, last < 0 ? 5000 : kQuietMs) <= 0) return last;
      if (read(terminal_, buffer, sizeof buffer) <= 0) return last;
      last = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    }
  }

  pid_t child_ = -1;
  int terminal_ = -1;
  bool ok_ = false;
};

void TerminalKeysEngine(benchmark::State& state) {
  if (!LargeSession().ok) {
    state.SkipWithError("fixture missing: run make-bench-fixtures");
    return;
  }
  BrowseOnTerminal browse(LargeFile());
  if (!browse.ok()) {
    state.SkipWithError("lattisan browse did not start");
    return;
  }
  bool end = true;
  for (auto _ : state) {
    const double seconds = browse.Key(end ? kEnd : kPageUp);
    if (seconds < 0) {
      state.SkipWithError("no screen after the key");
      return;
    }
    state.SetIterationTime(seconds);
    end = !end;
  }
}

BENCHMARK(TerminalKeysEngine)
    ->Name("End and Page Up through a terminal max/engine")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kKeys)
    ->UseManualTime();

}  // namespace
}  // namespace lat::bench

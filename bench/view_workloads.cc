// What the window's interactions cost at 1,000,000 records and at the format's largest file:
// a first layout, coming back to a list laid out before, a scroll press and a wheel notch at
// the end of the list, and the window's start; each beside the least work of its own.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <optional>

#include "bench/baseline.h"
#include "bench/fixtures.h"
#include "latapi/open.h"
#include "ls_reg/platform.h"
#include "viewer/form/desk_form.h"
#include "viewer/keys.h"
#include "viewer/list_index.h"
#include "viewer/recording_canvas.h"

namespace lat::bench {
namespace {

constexpr int32_t kShownRows = 35;  // a 472-pixel paint box with 13-pixel rows
constexpr int32_t kWheelRows = 3;

using SessionOf = Session& (*)();
using FileOf = std::string (*)();

// Whether the window's list indexes serve the layouts of a workload.
void UseIndexes(bool use) {
  ListIndexesOfProcess().SetEnabled(use);
}

bool Ready(benchmark::State& state, const Session& s) {
  if (!s.ok) state.SkipWithError("fixture missing: run make-bench-fixtures");
  return s.ok;
}

void Expect(benchmark::State& state, bool holds, const char* what) {
  if (!holds) state.SkipWithError(what);
}

// The cursor on the list's last record, laid out and painted as the window does.
void ShowLast(Session& s) {
  s.db.Datapointer.Load(s.last);
  LayoutRows(s.db, s.view, s.canvas);
  PaintRows(s.db, s.view, s.canvas);
  s.canvas.Clear();
}

// The record at the top of the last screen of the list: `shown` - 1 records above its last.
int32_t LastScreenTop(const MappedView& view, const Session& s, int32_t shown) {
  int32_t pos = s.last;
  PointerRecord record;
  for (int32_t k = 1; k < shown; ++k) {
    std::memcpy(record.data(), view.base() + pos, kPointerRecordSize);
    pos = record.Up();
  }
  return pos;
}

// Walk up the list from its last record: the direction of the engine's layout.
template <SessionOf Of, FileOf File>
void UpWalkBaseline(benchmark::State& state) {
  Session& s = Of();
  if (!Ready(state, s)) return;
  const MappedView view(File());
  ListWalk walk = WalkListUp(view, s.last);
  for (auto _ : state) benchmark::DoNotOptimize(walk = WalkListUp(view, s.last));
  Expect(state, walk.rows == s.rows && walk.last == s.first, "bad walk");
}

// The rows of the last screen: what a paint of them reads at least.
template <SessionOf Of, FileOf File>
void RowsShownBaseline(benchmark::State& state) {
  Session& s = Of();
  if (!Ready(state, s)) return;
  const MappedView view(File());
  const int32_t top = LastScreenTop(view, s, kShownRows);
  ListWalk walk = ShowRows(view, top, kShownRows);
  for (auto _ : state) benchmark::DoNotOptimize(walk = ShowRows(view, top, kShownRows));
  Expect(state, walk.rows == kShownRows && walk.last == s.last, "bad rows");
}

// The first layout of the list in this process, the cursor on its last record: the walk, and
// the index it leaves for the next layouts.
template <SessionOf Of>
void FirstLayoutEngine(benchmark::State& state) {
  Session& s = Of();
  if (!Ready(state, s)) return;
  UseIndexes(true);
  for (auto _ : state) {
    state.PauseTiming();
    ListIndexesOfProcess().Clear();
    s.db.Datapointer.Load(s.last);
    state.ResumeTiming();
    LayoutRows(s.db, s.view, s.canvas);
  }
  Expect(state, s.view.RowCount == s.rows && s.view.SelectedRow == s.rows - 1, "bad layout");
}

// The list laid out and painted again, as after Back, Enter and Left, find or a resize.
template <SessionOf Of>
void ReturnEngine(benchmark::State& state) {
  Session& s = Of();
  if (!Ready(state, s)) return;
  UseIndexes(true);
  ShowLast(s);
  for (auto _ : state) ShowLast(s);
  Expect(state, s.view.RowCount == s.rows && s.view.TopRow == s.rows - kShownRows, "bad layout");
}

// Page Up and Page Down in turn, the selection on the last record or a screen above it.
template <SessionOf Of>
void PageKeyEngine(benchmark::State& state) {
  Session& s = Of();
  if (!Ready(state, s)) return;
  UseIndexes(true);
  ShowLast(s);
  bool up = true;
  for (auto _ : state) {
    PressKey(s.db, s.view, s.canvas, up ? ViewKey::kPageUp : ViewKey::kPageDown);
    up = !up;
  }
  s.canvas.Clear();
  Expect(state, s.view.TopRow >= s.rows - 2 * kShownRows, "bad scroll");
}

// A notch of the wheel up and down in turn: the scroll bar moves three rows, the rows are
// painted again without a layout.
template <SessionOf Of>
void WheelEngine(benchmark::State& state) {
  Session& s = Of();
  if (!Ready(state, s)) return;
  UseIndexes(true);
  ShowLast(s);
  const int32_t end = s.view.TopRow;
  bool up = true;
  for (auto _ : state) {
    s.view.TopRow = up ? end - kWheelRows : end;
    PaintRows(s.db, s.view, s.canvas);
    up = !up;
  }
  s.canvas.Clear();
  Expect(state, s.view.RowPositions[kShownRows - 1] == s.last || !up, "bad paint");
}

// Open and one layout and paint, the cursor where Open leaves it: the floor of a start.
template <FileOf File>
void OneLayoutEngine(benchmark::State& state) {
  RecordingCanvas canvas;
  ViewState view;
  UseIndexes(false);
  for (auto _ : state) {
    DatabaseFile db;
    Open(db, File(), OpenPolicy::kViewOnly);
    LayoutRows(db, view, canvas);
    PaintRows(db, view, canvas);
    Close(db);
    canvas.Clear();
  }
  Expect(state, view.RowCount > 1, "bad layout");
}

// The window's own shell, drawing on the recording canvas and asking nothing.
class BenchShell : public FormShell {
 public:
  Canvas& PaintCanvas() override { return canvas; }
  void Invalidate() override {}
  void SetScrollBar(const ScrollBarState&) override {}
  void SetStatusText(std::string_view) override {}
  void SetCaption(std::string_view, std::string_view) override {}
  void SetBusy(bool) override {}
  void ShowMessage(std::string_view, std::string_view) override {}
  void SetClipboardText(std::string_view) override {}
  std::optional<Text> AskForDatabase() override { return std::nullopt; }
  std::optional<Text> AskForNewFile(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::unique_ptr<FormProgress> StartProgress(std::string_view, int64_t) override {
    return nullptr;
  }
  void SetTextSize(int32_t) override {}
  void ShowDetails(const RecordDetails&) override {}

  RecordingCanvas canvas;
};

// The events of a window's start as the window gets them: created, shown, sized, exposed.
template <FileOf File>
void WindowStartEngine(benchmark::State& state) {
  Arguments() = {File()};
  int32_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ListIndexesOfProcess().Clear();  // a start in a process of its own has none
    state.ResumeTiming();
    BenchShell shell;
    DeskForm form(shell);
    form.FormCreate();
    form.FormShow();
    form.FormResize();
    form.FormPaint();
    rows = form.View().RowCount;
  }
  Arguments().clear();
  Expect(state, rows > 1, "bad start");
}

#define LAT_VIEW_WORKLOAD(fn, name) \
  BENCHMARK(fn)->Name(name)->Unit(benchmark::kMillisecond)->UseRealTime()

LAT_VIEW_WORKLOAD((UpWalkBaseline<ListSession, ListFile>), "up walk 1m/baseline");
LAT_VIEW_WORKLOAD((RowsShownBaseline<ListSession, ListFile>), "rows shown 1m/baseline");
LAT_VIEW_WORKLOAD(PageKeyEngine<ListSession>, "Page Up/Down at the end 1m/engine");
LAT_VIEW_WORKLOAD(WheelEngine<ListSession>, "wheel notch at the end 1m/engine");
LAT_VIEW_WORKLOAD(ReturnEngine<ListSession>, "back to a list laid out 1m/engine");
LAT_VIEW_WORKLOAD(WindowStartEngine<ListFile>, "window start 1m/engine");

LAT_VIEW_WORKLOAD((UpWalkBaseline<LargeSession, LargeFile>), "up walk max/baseline");
LAT_VIEW_WORKLOAD((RowsShownBaseline<LargeSession, LargeFile>), "rows shown max/baseline");
LAT_VIEW_WORKLOAD(FirstLayoutEngine<LargeSession>, "first layout max/engine");
LAT_VIEW_WORKLOAD(PageKeyEngine<LargeSession>, "Page Up/Down at the end max/engine");
LAT_VIEW_WORKLOAD(WheelEngine<LargeSession>, "wheel notch at the end max/engine");
LAT_VIEW_WORKLOAD(ReturnEngine<LargeSession>, "back to a list laid out max/engine");
LAT_VIEW_WORKLOAD(OneLayoutEngine<LargeFile>, "Open+vis max/engine");
LAT_VIEW_WORKLOAD(WindowStartEngine<LargeFile>, "window start max/engine");

}  // namespace
}  // namespace lat::bench

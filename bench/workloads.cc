// Each workload twice, baseline first: the engine's path and the plain loop over the mapped
// file that answers the same question with the least work. Each side makes one untimed pass
// first, so that neither pays for the first touch of its map.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <streambuf>

#include "bench/allocations.h"
#include "bench/baseline.h"
#include "bench/fixtures.h"
#include "common/text.h"
#include "data/record_scan.h"
#include "latapi/open.h"
#include "latapi/scan.h"
#include "viewer/cli/check.h"
#include "viewer/cli/convert.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/export.h"
#include "viewer/cli/recover.h"
#include "viewer/cli/show.h"
#include "viewer/cli/tree.h"
#include "viewer/list_index.h"

namespace lat::bench {
namespace {

constexpr int32_t kShownRows = 35;  // a 472-pixel paint box with 13-pixel rows

// Heap allocations per iteration, beside the times.
class AllocationMeter {
 public:
  explicit AllocationMeter(benchmark::State& state) : state_(state), start_(AllocationCount()) {}
  ~AllocationMeter() {
    state_.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - start_),
                                                   benchmark::Counter::kAvgIterations);
  }

 private:
  benchmark::State& state_;
  uint64_t start_;
};

bool Ready(benchmark::State& state, const Session& s) {
  if (!s.ok) state.SkipWithError("fixture missing: run make-bench-fixtures");
  return s.ok;
}

void Expect(benchmark::State& state, bool holds, const char* what) {
  if (!holds) state.SkipWithError(what);
}

// The cursor on the list's last record; lay out (and paint) as the window does.
void Show(Session& s, bool paint) {
  s.db.Datapointer.Load(s.last);
  LayoutRows(s.db, s.view, s.canvas);
  if (paint) PaintRows(s.db, s.view, s.canvas);
  s.canvas.Clear();
}

void LayoutBaseline(benchmark::State& state) {
  Session& s = ListSession();
  if (!Ready(state, s)) return;
  const MappedView view(ListFile());
  ListWalk walk = WalkList(view, s.first, s.last);
  AllocationMeter meter(state);
  for (auto _ : state) benchmark::DoNotOptimize(walk = WalkList(view, s.first, s.last));
  Expect(state, walk.rows == kListRecords && walk.target_row == kListRecords - 1, "bad walk");
}

void LayoutEngine(benchmark::State& state) {
  Session& s = ListSession();
  if (!Ready(state, s)) return;
  ListIndexesOfProcess().SetEnabled(false);  // the walk, every time
  Show(s, false);
  AllocationMeter meter(state);
  for (auto _ : state) Show(s, false);
  Expect(state, s.view.RowCount == kListRecords && s.view.SelectedRow == kListRecords - 1,
         "bad layout");
}

void VisBaseline(benchmark::State& state) {
  Session& s = ListSession();
  if (!Ready(state, s)) return;
  const MappedView view(ListFile());
  ListWalk walk = WalkAndShow(view, s.first, s.last, kShownRows);
  AllocationMeter meter(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(walk = WalkAndShow(view, s.first, s.last, kShownRows));
  }
  Expect(state, walk.rows == kListRecords, "bad walk");
}

void VisEngine(benchmark::State& state) {
  Session& s = ListSession();
  if (!Ready(state, s)) return;
  ListIndexesOfProcess().SetEnabled(false);  // the walk, every time
  Show(s, true);
  AllocationMeter meter(state);
  for (auto _ : state) Show(s, true);
  Expect(state, s.view.TopRow == kListRecords - kShownRows, "bad paint");
}

void ScanBaseline(benchmark::State& state) {
  if (!Ready(state, TreeSession())) return;
  const MappedView view(TreeFile());
  int32_t found = ScanNames(view, kMissingName);
  AllocationMeter meter(state);
  for (auto _ : state) benchmark::DoNotOptimize(found = ScanNames(view, kMissingName));
  Expect(state, found == -1 && ScanNames(view, "Post 200") > 0, "bad scan");
}

void ScanEngine(benchmark::State& state) {
  Session& s = TreeSession();
  if (!Ready(state, s)) return;
  const Text missing = W(kMissingName);
  int32_t found = ScanForString(s.db, missing);
  AllocationMeter meter(state);
  for (auto _ : state) benchmark::DoNotOptimize(found = ScanForString(s.db, missing));
  Expect(state, found == -1, "bad scan");
}

void OpenBaseline(benchmark::State& state) {
  if (!Ready(state, ListSession())) return;
  ListWalk walk;
  AllocationMeter meter(state);
  for (auto _ : state) benchmark::DoNotOptimize(walk = OpenAndShow(ListFile(), kShownRows));
  Expect(state, walk.rows == kListRecords, "bad walk");
}

void OpenEngine(benchmark::State& state) {
  if (!Ready(state, ListSession())) return;
  ListIndexesOfProcess().SetEnabled(false);
  RecordingCanvas canvas;
  ViewState view;
  AllocationMeter meter(state);
  for (auto _ : state) {
    DatabaseFile db;
    Open(db, ListFile(), OpenPolicy::kViewOnly);
    LayoutRows(db, view, canvas);
    PaintRows(db, view, canvas);
    Close(db);
    canvas.Clear();
  }
  Expect(state, view.RowCount == kListRecords, "bad layout");
}

// Output thrown away, as to /dev/null.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A subcommand of lattisan as a user runs it on the list file, Open included.
template <int (*Command)(const std::vector<Text>&, std::ostream&, std::ostream&)>
void CommandEngine(benchmark::State& state) {
  if (!Ready(state, ListSession())) return;
  NullBuffer discard;
  std::ostream out(&discard);
  int status = Command({ListFile()}, out, out);
  AllocationMeter meter(state);
  for (auto _ : state) status = Command({ListFile()}, out, out);
  Expect(state, status == kExitOk, "the command failed");
}

// A subcommand on the list file with the options after it, its output thrown away.
void OnList(benchmark::State& state,
            int (*command)(const std::vector<Text>&, std::ostream&, std::ostream&),
            std::vector<Text> args) {
  if (!Ready(state, ListSession())) return;
  NullBuffer discard;
  std::ostream out(&discard);
  args.insert(args.begin(), ListFile());
  int status = command(args, out, out);
  AllocationMeter meter(state);
  for (auto _ : state) status = command(args, out, out);
  Expect(state, status == kExitOk, "the command failed");
}

// The floor of any workbook writer: the text of the sheet the workbook export writes (taken from
// it once, untimed) compressed by zlib at its default level, as a workbook's zip holds it.
void XlsxBaseline(benchmark::State& state) {
  if (!Ready(state, ListSession())) return;
  const std::string book = FixtureFolder() + "/export.xlsx";
  NullBuffer discard;
  std::ostream out(&discard);
  if (ExportCommand({ListFile(), "--format", "xlsx", "--output", book}, out, out) != kExitOk) {
    return state.SkipWithError("export failed");
  }
  std::string sheet;
  if (FILE* unzip = popen(("unzip -p '" + book + "' xl/worksheets/sheet1.xml").c_str(), "r")) {
    char buffer[1 << 16];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, unzip)) > 0;) sheet.append(buffer, n);
    if (pclose(unzip) != 0) sheet.clear();
  }
  if (sheet.empty()) return state.SkipWithError("unzip could not read the sheet");
  std::string packed(compressBound(sheet.size()), '\0');
  int status = Z_OK;
  for (auto _ : state) {
    uLongf length = packed.size();
    status = compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
                       reinterpret_cast<const Bytef*>(sheet.data()), sheet.size(),
                       Z_DEFAULT_COMPRESSION);
  }
  Expect(state, status == Z_OK, "compress2 failed");
}

// export of the list in each format: CSV, JSON and JSON Lines to a sink that keeps nothing,
// the workbook to a file in the fixture folder (a workbook is a file).
enum class Format { kCsv, kJson, kJsonLines, kXlsx };

template <Format format>
void ExportEngine(benchmark::State& state) {
  std::vector<Text> args;
  if (format == Format::kJson) args = {"--format", "json"};
  if (format == Format::kJsonLines) args = {"--format", "jsonl"};
  if (format == Format::kXlsx)
    args = {"--format", "xlsx", "--output", FixtureFolder() + "/export.xlsx"};
  OnList(state, ExportCommand, args);
}

// show of the list, every row printed; with End pressed first, the selection on its last row.
template <bool end>
void ShowEngine(benchmark::State& state) {
  OnList(state, ShowCommand, end ? std::vector<Text>{"--key", "End"} : std::vector<Text>{});
}

// The least a command over the whole list pays: the file mapped afresh, the list walked, the
// map dropped.
void MapAndWalkBaseline(benchmark::State& state) {
  Session& s = ListSession();
  if (!Ready(state, s)) return;
  ListWalk walk;
  for (auto _ : state) benchmark::DoNotOptimize(walk = MapAndWalk(ListFile(), s.first));
  Expect(state, walk.rows == kListRecords, "bad walk");
}

// The list converted into a SQLite file in the fixture folder, replacing the last run's.
void ConvertEngine(benchmark::State& state) {
  if (!Ready(state, ListSession())) return;
  NullBuffer discard;
  std::ostream out(&discard);
  const std::string target = FixtureFolder() + "/convert.sqlite";
  int status = kExitOk;
  AllocationMeter meter(state);
  for (auto _ : state) status = ConvertCommand({ListFile(), target, "--force"}, out, out);
  Expect(state, status == kExitOk, "convert failed");
}

// The list recovered, into a SQLite file and into a new database, replacing the last run's.
template <bool kPdb>
void RecoverEngine(benchmark::State& state) {
  if (!Ready(state, ListSession())) return;
  NullBuffer discard;
  std::ostream out(&discard);
  const std::string target = FixtureFolder() + (kPdb ? "/recover.pdb" : "/recover.sqlite");
  int status = kExitOk;
  AllocationMeter meter(state);
  for (auto _ : state) status = RecoverCommand({ListFile(), target, "--force"}, out, out);
  Expect(state, status == kExitOk, "recover failed");
}

// recover's scan for every pointer record, on the engine's map of the list.
void RecordScanEngine(benchmark::State& state) {
  Session& s = ListSession();
  if (!Ready(state, s)) return;
  size_t found = 0;
  for (auto _ : state) benchmark::DoNotOptimize(found = ScanPointerRecords(s.db).size());
  Expect(state, found > kListRecords, "the scan missed records");
}

// The bare search for the magic over the mapped file, every hit counted.
void RecordScanBaseline(benchmark::State& state) {
  if (!Ready(state, ListSession())) return;
  const MappedView view(ListFile());
  size_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    const uint8_t* at = view.base();
    const uint8_t* end = view.base() + view.size();
    while (const void* hit =
               memmem(at, static_cast<size_t>(end - at), kStoredMagic, kStoredMagicSize)) {
      ++hits;
      at = static_cast<const uint8_t*>(hit) + 1;
    }
    benchmark::DoNotOptimize(hits);
  }
  Expect(state, hits > kListRecords, "the search missed records");
}

// The least a user could do by hand: the CSV export writes of the list (made once per fixture,
// untimed),
// taken into a new SQLite file by the sqlite3 shell's .import.
int ImportCsv(const std::string& csv, const std::string& target) {
  std::filesystem::remove(target);
  const std::string import = ".import --csv '" + csv + "' list";
  const char* argv[] = {"sqlite3", target.c_str(), import.c_str(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "sqlite3", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
      0) {
    return -1;
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ConvertBaseline(benchmark::State& state) {
  if (!Ready(state, ListSession())) return;
  const std::string csv = FixtureFolder() + "/list-1m.csv";
  const std::string target = FixtureFolder() + "/import.sqlite";
  namespace fs = std::filesystem;
  if (!fs::exists(csv) || fs::last_write_time(csv) < fs::last_write_time(ListFile())) {
    NullBuffer discard;
    std::ostream out(&discard);
    if (ExportCommand({ListFile(), "--output", csv + ".partial"}, out, out) != kExitOk) {
      return state.SkipWithError("export failed");
    }
    std::filesystem::rename(csv + ".partial", csv);
  }
  int status = 0;
  for (auto _ : state) status = ImportCsv(csv, target);
  Expect(state, status == 0, "sqlite3 .import failed: is Debian's sqlite3 installed?");
}

#define LAT_WORKLOAD(fn, name) \
  BENCHMARK(fn)->Name(name)->Unit(benchmark::kMillisecond)->UseRealTime()

LAT_WORKLOAD(LayoutBaseline, "LayoutRows/baseline");
LAT_WORKLOAD(LayoutEngine, "LayoutRows/engine");
LAT_WORKLOAD(VisBaseline, "vis/baseline");
LAT_WORKLOAD(VisEngine, "vis/engine");
LAT_WORKLOAD(ScanBaseline, "ScanForString/baseline");
LAT_WORKLOAD(ScanEngine, "ScanForString/engine");
LAT_WORKLOAD(OpenBaseline, "Open+vis/baseline");
LAT_WORKLOAD(OpenEngine, "Open+vis/engine");
LAT_WORKLOAD(CommandEngine<TreeCommand>, "lattisan tree/engine");
LAT_WORKLOAD(CommandEngine<CheckCommand>, "lattisan check/engine");
LAT_WORKLOAD(ExportEngine<Format::kCsv>, "lattisan export/engine");
LAT_WORKLOAD(ExportEngine<Format::kJson>, "lattisan export --format json/engine");
LAT_WORKLOAD(ExportEngine<Format::kJsonLines>, "lattisan export --format jsonl/engine");
LAT_WORKLOAD(ExportEngine<Format::kXlsx>, "lattisan export --format xlsx/engine");
LAT_WORKLOAD(XlsxBaseline, "the sheet's text through zlib/baseline");
LAT_WORKLOAD(ShowEngine<false>, "lattisan show/engine");
LAT_WORKLOAD(ShowEngine<true>, "lattisan show --key End/engine");
LAT_WORKLOAD(MapAndWalkBaseline, "map and walk 1m/baseline");
// With the range of the repetitions beside the median: a run of seconds that starts a program
// and writes a file of its own varies more than the loops above.
double Fastest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}
double Slowest(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end());
}
LAT_WORKLOAD(ConvertBaseline, "lattisan convert/baseline")
    ->ComputeStatistics("min", Fastest)
    ->ComputeStatistics("max", Slowest);
LAT_WORKLOAD(ConvertEngine, "lattisan convert/engine")
    ->ComputeStatistics("min", Fastest)
    ->ComputeStatistics("max", Slowest);
LAT_WORKLOAD(RecordScanBaseline, "recover scan/baseline")
    ->ComputeStatistics("min", Fastest)
    ->ComputeStatistics("max", Slowest);
LAT_WORKLOAD(RecordScanEngine, "recover scan/engine")
    ->ComputeStatistics("min", Fastest)
    ->ComputeStatistics("max", Slowest);
LAT_WORKLOAD(RecoverEngine<false>, "lattisan recover .sqlite/engine")
    ->ComputeStatistics("min", Fastest)
    ->ComputeStatistics("max", Slowest);
LAT_WORKLOAD(RecoverEngine<true>, "lattisan recover .pdb/engine")
    ->ComputeStatistics("min", Fastest)
    ->ComputeStatistics("max", Slowest);

}  // namespace
}  // namespace lat::bench

// lat_bench [benchmark flags] --fixtures=DIR [--table=FILE]
// Runs every workload beside its baseline and prints a table of engine / baseline ratios; with
// --table it also writes the table as Markdown to FILE.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/figures.h"
#include "bench/fixtures.h"

namespace lat::bench {
namespace {

// The times of a benchmark's repetitions, by repetition; the median and range of them.
struct Figure {
  std::vector<double> times;
  double allocs = 0;
  double ms = 0;
  double min_ms = 0;
  double max_ms = 0;
};

// Keeps the time of every repetition of each benchmark; prints only the aggregates.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> aggregates;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate) {
        aggregates.push_back(run);
        continue;
      }
      if (run.error_occurred) continue;
      Figure& figure = figures_[run.run_name.function_name];
      const auto index = static_cast<size_t>(std::max<int64_t>(run.repetition_index, 0));
      if (figure.times.size() <= index) figure.times.resize(index + 1, 0);
      figure.times[index] = run.GetAdjustedRealTime();
      auto allocs = run.counters.find("allocs");
      if (allocs != run.counters.end()) figure.allocs = double(allocs->second);
    }
    ConsoleReporter::ReportRuns(aggregates.empty() ? runs : aggregates);
  }

  std::map<std::string, Figure> figures() const {
    std::map<std::string, Figure> figures = figures_;
    for (auto& [name, f] : figures) {
      std::erase(f.times, 0);
      if (f.times.empty()) continue;
      f.ms = Median(f.times);
      f.min_ms = *std::min_element(f.times.begin(), f.times.end());
      f.max_ms = *std::max_element(f.times.begin(), f.times.end());
    }
    return figures;
  }

 private:
  std::map<std::string, Figure> figures_;
};

// A row of the table: the engine's benchmark and the baseline it is set beside, each by its
// full name, and what that baseline is.
struct Row {
  const char* label;
  const char* engine;
  const char* baseline;
  const char* baseline_is;
};

constexpr const char* kDownWalk = "walk down the list";
constexpr const char* kUpWalk = "walk up the list (the layout's own direction)";
constexpr const char* kRowsShown = "the 35 rows shown";
constexpr const char* kMapWalk = "map the file, walk down the list, unmap";
constexpr const char* kOneLayout = "Open, one layout and paint";

constexpr Row kRows[] = {
    {"LayoutRows 1m", "LayoutRows/engine", "up walk 1m/baseline", kUpWalk},
    {"LayoutRows 1m", "LayoutRows/engine", "LayoutRows/baseline", kDownWalk},
    {"vis 1m", "vis/engine", "vis/baseline", "walk down, then the 35 rows shown"},
    {"back to a list laid out 1m", "back to a list laid out 1m/engine", "rows shown 1m/baseline",
     kRowsShown},
    {"Page Up/Down at the end 1m", "Page Up/Down at the end 1m/engine", "rows shown 1m/baseline",
     kRowsShown},
    {"wheel notch at the end 1m", "wheel notch at the end 1m/engine", "rows shown 1m/baseline",
     kRowsShown},
    {"window start 1m", "window start 1m/engine", "Open+vis/engine", kOneLayout},
    {"ScanForString", "ScanForString/engine", "ScanForString/baseline",
     "depth-first walk comparing names"},
    {"Open+vis 1m", "Open+vis/engine", "Open+vis/baseline", "map, find Data, count, 35 rows"},
    {"lattisan tree 1m", "lattisan tree/engine", "LayoutRows/baseline", kDownWalk},
    {"lattisan tree 1m", "lattisan tree/engine", "map and walk 1m/baseline", kMapWalk},
    {"lattisan export 1m", "lattisan export/engine", "LayoutRows/baseline", kDownWalk},
    {"lattisan export 1m", "lattisan export/engine", "map and walk 1m/baseline", kMapWalk},
    {"lattisan export --format json 1m", "lattisan export --format json/engine",
     "LayoutRows/baseline", kDownWalk},
    {"lattisan export --format json 1m", "lattisan export --format json/engine",
     "map and walk 1m/baseline", kMapWalk},
    {"lattisan export --format jsonl 1m", "lattisan export --format jsonl/engine",
     "map and walk 1m/baseline", kMapWalk},
    {"lattisan export --format xlsx 1m", "lattisan export --format xlsx/engine",
     "map and walk 1m/baseline", kMapWalk},
    {"lattisan export --format xlsx 1m", "lattisan export --format xlsx/engine",
     "the sheet's text through zlib/baseline", "the workbook's sheet text, compressed by zlib"},
    {"lattisan check 1m", "lattisan check/engine", "LayoutRows/baseline", kDownWalk},
    {"lattisan check 1m", "lattisan check/engine", "map and walk 1m/baseline", kMapWalk},
    {"recover's scan 1m", "recover scan/engine", "recover scan/baseline",
     "memmem for the magic over the map"},
    {"lattisan recover .sqlite 1m", "lattisan recover .sqlite/engine", "lattisan convert/engine",
     "lattisan convert of the same file"},
    {"lattisan recover .pdb 1m", "lattisan recover .pdb/engine", "lattisan convert/engine",
     "lattisan convert of the same file"},
    {"lattisan show 1m", "lattisan show/engine", "map and walk 1m/baseline", kMapWalk},
    {"lattisan show --key End 1m", "lattisan show --key End/engine", "map and walk 1m/baseline",
     kMapWalk},
    {"first layout max", "first layout max/engine", "up walk max/baseline", kUpWalk},
    {"back to a list laid out max", "back to a list laid out max/engine", "rows shown max/baseline",
     kRowsShown},
    {"Page Up/Down at the end max", "Page Up/Down at the end max/engine", "rows shown max/baseline",
     kRowsShown},
    {"wheel notch at the end max", "wheel notch at the end max/engine", "rows shown max/baseline",
     kRowsShown},
    {"window start max", "window start max/engine", "Open+vis max/engine", kOneLayout},
    {"End and Page Up through a terminal max", "End and Page Up through a terminal max/engine",
     "rows shown max/baseline", kRowsShown},
    {"End and Page Up through a terminal max", "End and Page Up through a terminal max/engine",
     "Page Up/Down at the end max/engine", "the same keys drawn in the process"},
};

// The ratio and the difference of each repetition with the same repetition of the baseline:
// with the repetitions interleaved, the two ran side by side.
void Paired(const Figure& e, const Figure& b, std::vector<double>* ratios,
            std::vector<double>* differences) {
  for (size_t i = 0; i < std::min(e.times.size(), b.times.size()); ++i) {
    if (e.times[i] <= 0 || b.times[i] <= 0) continue;
    ratios->push_back(e.times[i] / b.times[i]);
    differences->push_back(e.times[i] - b.times[i]);
  }
}

std::string Table(const std::map<std::string, Figure>& figures) {
  std::string table =
      "| workload | engine (ms) | baseline | baseline (ms) | engine / baseline | "
      "engine - baseline (ms) | engine allocs per run |\n"
      "|---|---:|---|---:|---:|---:|---:|\n";
  for (const Row& row : kRows) {
    auto engine = figures.find(row.engine);
    auto baseline = figures.find(row.baseline);
    if (engine == figures.end() || baseline == figures.end() || engine->second.times.empty() ||
        baseline->second.times.empty()) {
      table += "| " + std::string(row.label) + " | - | " + row.baseline_is + " | - | - | - | - |\n";
      continue;
    }
    const Figure& e = engine->second;
    const Figure& b = baseline->second;
    std::vector<double> ratios;
    std::vector<double> differences;
    Paired(e, b, &ratios, &differences);
    // A ratio to a baseline of microseconds says nothing; the difference does.
    const bool tiny = b.ms < 0.1;
    table += "| " + std::string(row.label) + " | " + Spread(e.times, "%.3f") + " | " +
             row.baseline_is + " | " + Spread(b.times, "%.3f") + " | " +
             (tiny ? std::string("-") : Spread(ratios, "%.2f")) + " | " +
             Spread(differences, "%.3f") + " | " + Format("%.0f", e.allocs) + " |\n";
  }
  auto convert = figures.find("lattisan convert/engine");
  auto import = figures.find("lattisan convert/baseline");
  if (convert != figures.end() && import != figures.end() && import->second.min_ms > 0) {
    const Figure& c = convert->second;
    const Figure& i = import->second;
    std::vector<double> ratios;
    std::vector<double> differences;
    Paired(c, i, &ratios, &differences);
    table += "\nlattisan convert of the list: " + Spread(c.times, "%.0f") +
             " ms; the sqlite3 shell's .import of the CSV export writes of it: " +
             Spread(i.times, "%.0f") + " ms; ratio " + Spread(ratios, "%.2f") +
             " (median and range over the repetitions, each run beside the other).\n";
  }
  return table;
}

// Takes this program's own flags out of argv, leaving the benchmark library's.
std::string TakeFlags(int* argc, char** argv) {
  std::string table_file;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.substr(0, 11) == "--fixtures=") {
      FixtureFolder() = std::string(arg.substr(11));
    } else if (arg.substr(0, 8) == "--table=") {
      table_file = std::string(arg.substr(8));
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return table_file;
}

}  // namespace
}  // namespace lat::bench

int main(int argc, char** argv) {
  const std::string table_file = lat::bench::TakeFlags(&argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  lat::bench::TableReporter reporter;
  const double load_before = lat::bench::LoadAverage();
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double load_after = lat::bench::LoadAverage();
  std::string table = lat::bench::Table(reporter.figures());
  table += "\n" + std::to_string(std::thread::hardware_concurrency()) +
           " cores; load average (1 minute) " + lat::bench::Format("%.1f", load_before) +
           " at the start of the run, " + lat::bench::Format("%.1f", load_after) + " at its end.\n";
  std::cout << "\n" << table;
  if (!table_file.empty()) std::ofstream(table_file) << table;
  return 0;
}

// lat_bench [benchmark flags] --fixtures=DIR [--table=FILE]
// Runs every workload beside its baseline and prints a table of engine / baseline ratios; with
// --table it also writes the table as Markdown to FILE.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/fixtures.h"

namespace lat::bench {
namespace {

struct Figure {
  double ms = 0;
  double allocs = 0;
  double min_ms = 0;  // the fastest and slowest repetition, where the workload reports them
  double max_ms = 0;
};

// Keeps each benchmark's figure (the median when repeated) while printing as usual.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate &&
          (run.aggregate_name == "min" || run.aggregate_name == "max")) {
        Figure& figure = figures_[run.run_name.function_name];
        (run.aggregate_name == "min" ? figure.min_ms : figure.max_ms) = run.GetAdjustedRealTime();
        continue;
      }
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string& name = run.run_name.function_name;
      if (!median && figures_.count(name) != 0) continue;  // the first repetition, until a median
      Figure& figure = figures_[name];
      figure.ms = run.GetAdjustedRealTime();
      auto allocs = run.counters.find("allocs");
      figure.allocs = allocs == run.counters.end() ? 0 : double(allocs->second);
    }
  }

  const std::map<std::string, Figure>& figures() const { return figures_; }

 private:
  std::map<std::string, Figure> figures_;
};

std::string Format(const char* format, double a) {
  char text[64];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

// A row of the table: its workload and the workload whose baseline it is set beside.
struct Row {
  const char* workload;
  const char* baseline_of;
};

// The subcommands of lattisan have no baseline of their own: the least work of visiting every
// record of the list once, LayoutRows's, is the floor for them too.
constexpr Row kRows[] = {{"LayoutRows", "LayoutRows"},
                         {"vis", "vis"},
                         {"ScanForString", "ScanForString"},
                         {"Open+vis", "Open+vis"},
                         {"lattisan tree", "LayoutRows"},
                         {"lattisan check", "LayoutRows"},
                         {"lattisan convert", "lattisan convert"}};

// "m ms (a-b)": a median and the range of its repetitions.
std::string WithRange(const Figure& f) {
  return Format("%.0f ms", f.ms) + " (" + Format("%.0f", f.min_ms) + "-" +
         Format("%.0f", f.max_ms) + ")";
}

std::string Table(const std::map<std::string, Figure>& figures) {
  std::string table =
      "| workload | engine (ms) | baseline (ms) | engine / baseline | engine allocs per run |\n"
      "|---|---:|---:|---:|---:|\n";
  for (const Row& row : kRows) {
    auto engine = figures.find(std::string(row.workload) + "/engine");
    auto baseline = figures.find(std::string(row.baseline_of) + "/baseline");
    if (engine == figures.end() || baseline == figures.end()) {
      table += "| " + std::string(row.workload) + " | - | - | - | - |\n";
      continue;
    }
    const Figure& e = engine->second;
    const Figure& b = baseline->second;
    table += "| " + std::string(row.workload) + " | " + Format("%.2f", e.ms) + " | " +
             Format("%.2f", b.ms) + " | " + Format("%.2f", b.ms > 0 ? e.ms / b.ms : 0) + " | " +
             Format("%.0f", e.allocs) + " |\n";
  }
  auto convert = figures.find("lattisan convert/engine");
  auto import = figures.find("lattisan convert/baseline");
  if (convert != figures.end() && import != figures.end() && import->second.min_ms > 0) {
    const Figure& c = convert->second;
    const Figure& i = import->second;
    table += "\nlattisan convert of the list: " + WithRange(c) +
             "; the sqlite3 shell's .import of the CSV export writes of it: " + WithRange(i) +
             "; ratio " + Format("%.2f", c.ms / i.ms) + " (" + Format("%.2f", c.min_ms / i.max_ms) +
             "-" + Format("%.2f", c.max_ms / i.min_ms) +
             ": median over median; in brackets the repetitions' range of each, and the ratio's "
             "from fastest over slowest to slowest over fastest).\n";
  }
  auto layout = figures.find("LayoutRows/engine");
  if (layout == figures.end() || layout->second.ms <= 0) return table;
  table += "\nAgainst LayoutRows in the same run:";
  for (const char* command : {"lattisan tree", "lattisan check"}) {
    auto engine = figures.find(std::string(command) + "/engine");
    if (engine == figures.end()) continue;
    table += std::string(" ") + command + " " +
             Format("%.1f", engine->second.ms / layout->second.ms) + "x;";
  }
  table.back() = '.';
  table += "\n";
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
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const std::string table = lat::bench::Table(reporter.figures());
  std::cout << "\n" << table;
  if (!table_file.empty()) std::ofstream(table_file) << table;
  return 0;
}

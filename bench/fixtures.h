// Where the fixture databases are, and the engine sessions the benchmarks share.
#ifndef LAT_BENCH_FIXTURES_H_
#define LAT_BENCH_FIXTURES_H_

#include <cstdint>
#include <string>

#include "latapi/database_file.h"
#include "viewer/painter.h"
#include "viewer/recording_canvas.h"

namespace lat::bench {

// The folder made by make-bench-fixtures; set by the program's --fixtures flag.
std::string& FixtureFolder();
std::string ListFile();
std::string TreeFile();
// The list as long as the format's largest file holds it.
std::string LargeFile();

constexpr int32_t kListRecords = 1000000;
constexpr const char* kMissingName = "Finnes ikke";

// A database opened as the viewer opens it (view-only), kept for a whole run. `first` is where
// Open left the cursor; `last` the last record of that list.
struct Session {
  DatabaseFile db;
  ViewState view;
  RecordingCanvas canvas;
  int32_t first = 0;
  int32_t last = 0;
  int32_t rows = 0;  // of that list
  bool ok = false;
};
Session& ListSession();
Session& TreeSession();
Session& LargeSession();

}  // namespace lat::bench

#endif  // LAT_BENCH_FIXTURES_H_

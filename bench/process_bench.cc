// lat_process_bench --lattisan=PATH --walk=PATH --fixtures=DIR [--before=PATH] [--rounds=N]
//                   [--table=FILE]
// The commands as users run them: each a process of its own, started with posix_spawn, its output
// thrown away, beside lat_bare_walk over the same file in the same round. Every command runs
// with all the cores, pinned to two (CPUs 0 and 1) and pinned to one (CPU 0); the child takes the
// pinning from the affinity this program sets for itself around the spawn. Each round runs every
// case once, in a shuffled order. The table gives the median time and, round by round, the
// ratio to the bare walk under the same pinning, with their ranges, and the peak resident size
// (wait4's ru_maxrss). With --before the same commands of a second program run in the same
// rounds, for a table of both side by side.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "bench/figures.h"

extern char** environ;

namespace {

using lat::bench::Format;
using lat::bench::LoadAverage;
using lat::bench::Median;
using lat::bench::Spread;

struct Pinning {
  const char* label;
  std::vector<int> cpus;  // empty: whatever the bench itself may run on
};

struct Command {
  const char* label;
  std::vector<std::string> args;  // after the program; the file is appended
};

struct Sample {
  double ms = 0;
  double peak_mb = 0;
};

// One measured run: the program with its arguments, stdout and stderr to /dev/null.
bool Run(const std::string& program, const std::vector<std::string>& args, Sample* sample) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child) return false;
  const auto end = std::chrono::steady_clock::now();
  sample->ms = std::chrono::duration<double, std::milli>(end - start).count();
  sample->peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Pin(const std::vector<int>& cpus, const cpu_set_t& all) {
  cpu_set_t set = all;
  if (!cpus.empty()) {
    CPU_ZERO(&set);
    for (int cpu : cpus) CPU_SET(cpu, &set);
  }
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

struct Options {
  std::string lattisan;
  std::string before;
  std::string walk;
  std::string fixtures = ".";
  std::string table;
  int rounds = 11;
};

bool TakeFlags(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const std::string value(eq == std::string_view::npos ? "" : arg.substr(eq + 1));
    if (name == "--lattisan") {
      options->lattisan = value;
    } else if (name == "--before") {
      options->before = value;
    } else if (name == "--walk") {
      options->walk = value;
    } else if (name == "--fixtures") {
      options->fixtures = value;
    } else if (name == "--table") {
      options->table = value;
    } else if (name == "--rounds") {
      options->rounds = std::max(1, std::atoi(value.c_str()));
    } else {
      return false;
    }
  }
  return !options->lattisan.empty() && !options->walk.empty();
}

const std::vector<Pinning> kPinnings = {
    {"all cores", {}}, {"taskset -c 0,1", {0, 1}}, {"taskset -c 0", {0}}};
const std::vector<Command> kCommands = {{"tree", {"tree"}},
                                        {"export csv", {"export"}},
                                        {"export json", {"export", "--format", "json"}},
                                        {"export jsonl", {"export", "--format", "jsonl"}},
                                        {"check", {"check"}},
                                        {"show", {"show"}}};

// A case of a round: which program (0 the bare walk, 1 lattisan, 2 the one --before names),
// which command and which pinning.
struct Case {
  int program;
  size_t command;
  size_t pinning;
};

struct Figures {
  std::vector<double> ms;
  std::vector<double> ratio;
  std::vector<double> peak_mb;
};

// The rounds over one fixture; the table of it, or "" when a run failed.
std::string MeasureFixture(const Options& options, const std::string& file, const char* title,
                           const cpu_set_t& all, std::mt19937* random) {
  std::vector<Case> cases;
  const int programs = options.before.empty() ? 2 : 3;
  for (size_t p = 0; p < kPinnings.size(); ++p) {
    cases.push_back({0, 0, p});
    for (int program = 1; program < programs; ++program) {
      for (size_t c = 0; c < kCommands.size(); ++c) cases.push_back({program, c, p});
    }
  }
  // By program, command and pinning: the figures over the rounds.
  std::map<std::tuple<int, size_t, size_t>, Figures> figures;
  for (int round = 0; round < options.rounds; ++round) {
    std::shuffle(cases.begin(), cases.end(), *random);
    std::map<std::tuple<int, size_t, size_t>, Sample> samples;
    for (const Case& c : cases) {
      const std::string& program = c.program == 0   ? options.walk
                                   : c.program == 1 ? options.lattisan
                                                    : options.before;
      std::vector<std::string> args =
          c.program == 0 ? std::vector<std::string>{} : kCommands[c.command].args;
      args.push_back(file);
      Sample sample;
      if (!Pin(kPinnings[c.pinning].cpus, all)) {
        std::cerr << "lat_process_bench: cannot pin to " << kPinnings[c.pinning].label << "\n";
        return "";
      }
      const bool ok = Run(program, args, &sample);
      Pin({}, all);
      if (!ok) {
        std::cerr << "lat_process_bench: " << program << " " << kCommands[c.command].label
                  << " failed on " << file << "\n";
        return "";
      }
      samples[{c.program, c.command, c.pinning}] = sample;
    }
    for (const auto& [key, sample] : samples) {
      const Sample& walk = samples[{0, 0, std::get<2>(key)}];
      Figures& f = figures[key];
      f.ms.push_back(sample.ms);
      f.ratio.push_back(sample.ms / walk.ms);
      f.peak_mb.push_back(sample.peak_mb);
    }
    std::cerr << title << ": round " << round + 1 << " of " << options.rounds << "\n";
  }
  std::string table = std::string("| ") + title;
  std::string rule = "|---";
  for (const Pinning& pinning : kPinnings) {
    table += std::string(" | ") + pinning.label + ": ms | ratio to the walk";
    rule += "|---:|---:";
  }
  table += " | peak resident (MB) | above the walk's (MB) |\n" + rule + "|---:|---:|\n";
  const double walk_peak = Median(figures[{0, 0, 0}].peak_mb);
  auto row = [&](int program, size_t command, const std::string& label) {
    table += "| " + label;
    for (size_t p = 0; p < kPinnings.size(); ++p) {
      const Figures& f = figures[{program, command, p}];
      table += " | " + Spread(f.ms, "%.0f") + " | " +
               (program == 0 ? std::string("1") : Spread(f.ratio, "%.2f"));
    }
    const double peak = Median(figures[{program, command, 0}].peak_mb);
    table += " | " + Format("%.0f", peak) + " | " + Format("%.0f", peak - walk_peak) + " |\n";
  };
  row(0, 0, "bare walk");
  for (size_t c = 0; c < kCommands.size(); ++c) {
    if (programs == 3) row(2, c, std::string(kCommands[c].label) + ", before");
    row(1, c, kCommands[c].label);
  }
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!TakeFlags(argc, argv, &options)) {
    std::cerr << "usage: lat_process_bench --lattisan=PATH --walk=PATH --fixtures=DIR "
                 "[--before=PATH] [--rounds=N] [--table=FILE]\n";
    return 2;
  }
  cpu_set_t all;
  if (sched_getaffinity(0, sizeof all, &all) != 0) return 1;
  std::mt19937 random(20270104);
  const double load_before = LoadAverage();
  std::string tables;
  const std::pair<const char*, const char*> fixtures[] = {{"list-1m.pdb", "at 1,000,000 records"},
                                                          {"list-max.pdb", "at the largest file"}};
  for (const auto& [name, title] : fixtures) {
    const std::string file = options.fixtures + "/" + name;
    if (std::ifstream probe(file); !probe || probe.peek() == EOF) continue;  // not made
    const std::string table = MeasureFixture(options, file, title, all, &random);
    if (table.empty()) return 1;
    tables += (tables.empty() ? "" : "\n") + table;
  }
  const double load_after = LoadAverage();
  tables += "\n" + std::to_string(CPU_COUNT(&all)) + " cores, " + std::to_string(options.rounds) +
            " rounds; load average (1 minute) " + Format("%.1f", load_before) +
            " at the start of the run, " + Format("%.1f", load_after) + " at its end.\n";
  std::cout << tables;
  if (!options.table.empty()) std::ofstream(options.table) << tables;
  return 0;
}

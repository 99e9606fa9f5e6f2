// The data commands format their records on several threads: whatever their number, the output
// is the same bytes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "common/text.h"
#include "data/list_table.h"
#include "data/ordered_work.h"
#include "data/progress.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/cli/check.h"
#include "viewer/cli/command_line.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/export.h"
#include "viewer/cli/tree.h"

#ifndef _WIN32
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace lat {
namespace {

using Json = nlohmann::json;
using testing::Field;
using testing::Values;

// More records than fit in a few chunks of work, of two definitions that order their shared
// columns differently, with texts that must be quoted or escaped, values too long to be read
// in one piece and records with no definition at all.
class ThreadsTest : public testing::ViewerTest {
 protected:
  static constexpr int kRecords = 9500;

  void SetUp() override {
    ViewerTest::SetUp();
    fs_->Install();
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, "big.pdb"));
    const std::vector<int32_t> made = testing::BuildTree(db, "Definitions\nData\n  Start\n");
    vare_ = testing::AddDefinition(
        db, "Vare",
        {Field("Nr", testing::kInteger, 4, 6), Field("Navn", testing::kString, 31, 12),
         Field("Pris", testing::kReal, 8, 9, 2), Field("Aktiv", testing::kYesNo, 1, 6),
         Field("Dato", testing::kDate, 8, 10)});
    const int32_t omvendt = testing::AddDefinition(
        db, "Omvendt",
        {Field("Navn", testing::kString, 31, 12), Field("Nr", testing::kInteger, 4, 6),
         Field("Lang", testing::kString, 5000, 8)});
    db.Datapointer.Load(made[2]);
    for (int i = 0; i < kRecords; ++i) {
      const std::string name = i % 7 == 0 ? W("Øl, \"lys\"\nnr ") + Dec(i) : "Vare " + Dec(i);
      if (i % 13 == 0) {
        testing::AddBelow(db, "Merknad " + Dec(i));
      } else if (i % 5 == 0) {
        testing::AddData(db, kDown, omvendt,
                         Values().String(name, 31).Integer(i).String("lang", 5000));
      } else {
        testing::AddData(db, kDown, vare_,
                         Values()
                             .Integer(i)
                             .String(name, 31)
                             .Real(i * 0.37 - 900)
                             .YesNo(i % 2 == 0)
                             .Date(1990 + i % 40, 1 + i % 12, 1 + i % 28));
      }
    }
    start_ = made[2];
  }
  void TearDown() override {
    SetFormatThreads(0);
    ViewerTest::TearDown();
  }

  template <int (*Command)(const std::vector<Text>&, std::ostream&, std::ostream&)>
  std::string Output(int threads, const std::vector<Text>& args) {
    SetFormatThreads(threads);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(Command(args, out, err), kExitOk) << err.str();
    return out.str();
  }

  // The file the system maps, whose values the formatting threads copy themselves: the file
  // system in memory, which maps nothing, is put away.
  Text OnDisk(const testing::TempFolder& folder) {
    const Text name = folder.File("big.pdb");
    std::ofstream(name, std::ios::binary) << fs_->Contents("big.pdb");
    fs_.reset();
    return name;
  }

  // Start's sub-list: 5,000 records of Vare, then 4,000 of a definition with one more column.
  // Its rows formatted before that column was found are formatted again.
  int32_t AddGrowingList() {
    DatabaseFile db;
    EXPECT_TRUE(testing::AttachExistingDatabase(db, "big.pdb"));
    const int32_t ekstra = testing::AddDefinition(
        db, "Ekstra",
        {Field("Nr", testing::kInteger, 4, 6), Field("Merk", testing::kString, 21, 10)});
    db.Datapointer.Load(start_);
    const int32_t first =
        testing::AddData(db, kRight, vare_,
                         Values().Integer(0).String("a", 31).Real(1).YesNo(true).Date(2000, 1, 1));
    for (int i = 1; i < 9000; ++i) {
      if (i < 5000) {
        testing::AddData(db, kDown, vare_,
                         Values().Integer(i).String("a", 31).Real(i).YesNo(true).Date(2000, 1, 1));
      } else {
        testing::AddData(db, kDown, ekstra, Values().Integer(i).String("m, \"" + Dec(i), 21));
      }
    }
    return first;
  }

  std::optional<testing::MemoryFileSystem> fs_{std::in_place};
  int32_t start_ = 0;
  int32_t vare_ = 0;
};

TEST_F(ThreadsTest, OutputIsTheSameForAnyNumberOfThreads) {
  const std::vector<std::vector<Text>> exports = {{"big.pdb", Dec(start_)},
                                                  {"big.pdb", Dec(start_), "--format", "json"}};
  for (const std::vector<Text>& args : exports) {
    const std::string one = Output<ExportCommand>(1, args);
    EXPECT_GT(one.size(), 30u * kRecords);
    for (int threads : {2, 3, 8}) {
      EXPECT_EQ(Output<ExportCommand>(threads, args), one) << args.size() << " " << threads;
    }
  }
  // Without a progress shown, JSON is written in one pass, each column named as it is met;
  // with one, in two passes as CSV: the same table.
  std::ostringstream terminal;
  Progress() = {&terminal, false, [] { return 0.0; }};
  const std::string two_passes = Output<ExportCommand>(4, exports[1]);
  Progress() = {};
  EXPECT_EQ(Output<ExportCommand>(4, exports[1]), two_passes);
  // The rows of every chunk, joined as one table.
  const Json table = Json::parse(Output<ExportCommand>(4, exports[1]));
  ASSERT_EQ(table.size(), kRecords + 1u);
  EXPECT_EQ(table[kRecords]["Nr"], kRecords - 1);
  const std::string tree = Output<TreeCommand>(1, {"big.pdb"});
  EXPECT_GT(tree.size(), 20u * kRecords);
  for (int threads : {2, 8}) EXPECT_EQ(Output<TreeCommand>(threads, {"big.pdb"}), tree);
}

// The system gives fewer formatting threads than asked for, or none: the same output.
TEST_F(ThreadsTest, ThreadsTheSystemRefusesChangeNoOutput) {
  const std::vector<Text> json = {"big.pdb", Dec(start_), "--format", "json"};
  const std::string table = Output<ExportCommand>(1, json);
  const std::string tree = Output<TreeCommand>(1, {"big.pdb"});
  for (int allowed : {0, 1, 5}) {
    LimitWorkThreads(allowed);
    EXPECT_EQ(Output<ExportCommand>(8, json), table) << allowed;
    LimitWorkThreads(allowed);
    EXPECT_EQ(Output<TreeCommand>(8, {"big.pdb"}), tree) << allowed;
  }
  LimitWorkThreads(-1);
}

// Read through the engine (the file in memory) or copied from the map by the threads that
// format: the same tables.
// (JSON in two passes with a progress shown.)
TEST_F(ThreadsTest, ValuesCopiedFromTheMapMakeTheSameTable) {
  const int32_t growing = AddGrowingList();
  struct Table {
    int32_t list;
    std::vector<Text> format;
    bool progress;
  };
  const std::vector<Table> tables = {{start_, {}, false},
                                     {start_, {"--format", "json"}, false},
                                     {growing, {}, false},
                                     {growing, {"--format", "json"}, false},
                                     {growing, {"--format", "json"}, true}};
  std::ostringstream terminal;
  auto output = [&](const Table& table, const Text& file, int threads) {
    std::vector<Text> args = {file, Dec(table.list)};
    args.insert(args.end(), table.format.begin(), table.format.end());
    if (table.progress) Progress() = {&terminal, false, [] { return 0.0; }};
    const std::string text = Output<ExportCommand>(threads, args);
    Progress() = {};
    return text;
  };
  std::vector<std::string> read;
  for (const Table& table : tables) read.push_back(output(table, "big.pdb", 1));
  const testing::TempFolder folder;
  const Text file = OnDisk(folder);
  for (size_t i = 0; i < read.size(); ++i) {
    for (int threads : {1, 3, 8}) EXPECT_EQ(output(tables[i], file, threads), read[i]) << i;
  }
}

// A first pass that holds only its first chunk leaves the rest of the list to a second walk,
// which formats it with the final columns: the same tables, from the engine's reads and from
// the map, the columns found before the limit or past it, a list in a ring ended where it
// repeats.
TEST_F(ThreadsTest, ATableHeldInPartIsTheSameTable) {
  const int32_t growing = AddGrowingList();
  std::string ring = fs_->Contents("big.pdb");
  auto down = [&](int32_t pos) {
    return reinterpret_cast<uint8_t*>(ring.data()) + pos + 12;  // Down
  };
  int32_t hundredth = start_;
  int32_t pos = start_;
  for (int i = 0; i < 6000; ++i, pos = static_cast<int32_t>(DecodeFixed32(down(pos)))) {
    if (i == 100) hundredth = pos;
  }
  EncodeFixed32(down(pos), static_cast<uint32_t>(hundredth));
  fs_->SetContents("ring.pdb", ring);
  struct Table {
    Text file;
    int32_t list;
    std::vector<Text> format;
    int status;
  };
  const std::vector<Table> tables = {{"big.pdb", start_, {}, kExitOk},
                                     {"big.pdb", growing, {}, kExitOk},
                                     {"big.pdb", growing, {"--format", "json"}, kExitOk},
                                     {"big.pdb", growing, {"--columns", "Merk,pos,Nr"}, kExitOk},
                                     {"ring.pdb", start_, {}, kExitDamaged}};
  std::ostringstream terminal;
  auto output = [&](const Table& table, const Text& file, int threads) {
    std::vector<Text> args = {file, Dec(table.list)};
    args.insert(args.end(), table.format.begin(), table.format.end());
    Progress() = {&terminal, false, [] { return 0.0; }};  // JSON in two passes too
    SetFormatThreads(threads);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(ExportCommand(args, out, err), table.status) << err.str();
    Progress() = {};
    return out.str();
  };
  std::vector<std::string> whole;
  for (const Table& table : tables) whole.push_back(output(table, table.file, 1));
  EXPECT_LT(whole[4].size(), whole[0].size());
  const testing::TempFolder folder;
  std::ofstream(folder.File("ring.pdb"), std::ios::binary) << ring;
  const Text on_disk = OnDisk(folder);
  for (const size_t held : {size_t{1}, size_t{200} << 10}) {
    LimitHeldTable(held);
    for (size_t i = 0; i < tables.size(); ++i) {
      const Text file = tables[i].file == "big.pdb" ? on_disk : folder.File("ring.pdb");
      for (int threads : {1, 8}) EXPECT_EQ(output(tables[i], file, threads), whole[i]) << i;
    }
  }
  LimitHeldTable(0);
}

// The file with problems spread through it, every 997th record of the list: links that do not
// lead back, refused and bad links, a short block and a DefinitionLink to no definition.
std::string Damaged(const std::string& whole, int32_t start) {
  std::string bytes = whole;
  auto field = [&](int32_t pos, size_t offset) {
    return reinterpret_cast<uint8_t*>(bytes.data()) + pos + offset;
  };
  auto get = [&](int32_t pos, size_t offset) {
    return static_cast<int32_t>(DecodeFixed32(field(pos, offset)));
  };
  auto put = [&](int32_t pos, size_t offset, int32_t value) {
    EncodeFixed32(field(pos, offset), static_cast<uint32_t>(value));
  };
  int32_t before = start;
  int i = 0;
  for (int32_t pos = get(start, 12); pos != 0; before = pos, pos = get(pos, 12), ++i) {
    const int kind = i % 997;
    if (kind == 1) put(pos, 16, before);                          // Left, whose Right is 0
    if (kind == 2 && get(pos, 40) != 0) put(get(pos, 40), 0, 3);  // a block of 3 bytes
    if (kind == 3) put(pos, 68, static_cast<int32_t>(bytes.size()) + 100);  // HeaderLink
    if (kind == 4) put(pos, 52, start);    // a DefinitionLink to no definition
    if (kind == 5) put(pos, 44, pos + 4);  // a SourceLink into a record
    if (kind == 6) put(pos, 20, pos + 8);  // a Right the walk refuses
    if (kind == 7) put(pos, 8, 12345);     // an Up to another record
  }
  return bytes;
}

// check copies records and blocks from the map (its pages entered by other threads) where the
// file system maps the file, and reads them through the engine where it does not: the same
// lines, in the same order.
TEST_F(ThreadsTest, CheckFindsTheSameProblemsInTheMapAsThroughTheEngine) {
  fs_->SetContents("big.pdb", Damaged(fs_->Contents("big.pdb"), start_));
  auto check = [&](int threads, const Text& file) {
    SetFormatThreads(threads);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(CheckCommand({file}, out, err), kExitDamaged) << err.str();
    return out.str();
  };
  const std::string read = check(8, "big.pdb");  // the engine's reads: no map in memory
  EXPECT_NE(read.find("69 problemer funnet"), std::string::npos) << read;
  const testing::TempFolder folder;
  const Text file = OnDisk(folder);
  for (int threads : {1, 2, 3, 8}) EXPECT_EQ(check(threads, file), read) << threads;
}

// Every 101st record of Vare with a data block ending after its name: its price, its yes or no
// and its date lie past the block and show as nothing, whether the values are read through the
// engine or copied from the map by the threads that format.
TEST_F(ThreadsTest, ValuesPastTheEndOfTheirBlockShowAsNothingOnEveryPath) {
  std::string bytes = fs_->Contents("big.pdb");
  auto get = [&](int32_t pos, size_t offset) {
    return static_cast<int32_t>(
        DecodeFixed32(reinterpret_cast<uint8_t*>(bytes.data()) + pos + offset));
  };
  std::set<int32_t> shortened;
  int i = 0;
  for (int32_t pos = get(start_, 12); pos != 0; pos = get(pos, 12)) {
    if (get(pos, 52) != vare_ || ++i % 101 != 0) continue;
    EncodeFixed32(reinterpret_cast<uint8_t*>(bytes.data()) + get(pos, 40), 16 + 4 + 31);
    shortened.insert(pos);
  }
  ASSERT_GT(shortened.size(), 50u);
  fs_->SetContents("big.pdb", bytes);
  const std::vector<std::vector<Text>> commands = {{"big.pdb", Dec(start_), "--format", "json"},
                                                   {"big.pdb", Dec(start_)}};
  std::vector<std::string> read;
  for (const std::vector<Text>& args : commands) read.push_back(Output<ExportCommand>(1, args));
  const std::string tree = Output<TreeCommand>(1, {"big.pdb"});
  size_t seen = 0;
  for (const Json& row : Json::parse(read[0])) {
    if (!shortened.contains(row["pos"].get<int32_t>())) continue;
    ++seen;
    EXPECT_TRUE(row["Nr"].is_number() && row["Navn"].is_string()) << row;
    EXPECT_TRUE(row["Pris"].is_null() && row["Aktiv"].is_null() && row["Dato"].is_null()) << row;
  }
  EXPECT_EQ(seen, shortened.size());
  const testing::TempFolder folder;
  const Text file = OnDisk(folder);
  for (int threads : {1, 8}) {
    for (size_t k = 0; k < commands.size(); ++k) {
      std::vector<Text> args = commands[k];
      args[0] = file;
      EXPECT_EQ(Output<ExportCommand>(threads, args), read[k]) << threads << " " << k;
    }
    EXPECT_EQ(Output<TreeCommand>(threads, {file}), tree) << threads;
  }
}

#ifndef _WIN32
// The threads of this process, from /proc/self/task.
int TasksNow() {
  std::error_code error;
  int tasks = 0;
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
       it.increment(error)) {
    ++tasks;
  }
  return tasks;
}

// Output thrown away, the most threads the process had at any write kept: a command's workers
// live while it writes.
class TaskCountingBuffer : public std::streambuf {
 public:
  int most() const { return most_; }

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    most_ = std::max(most_, TasksNow());
    return n;
  }
  int_type overflow(int_type c) override {
    most_ = std::max(most_, TasksNow());
    return traits_type::not_eof(c);
  }

 private:
  int most_ = 0;
};

// Under an affinity of one CPU the walk's thread formats everything; of two, one thread helps.
// Each run is a child of its own, pinned as taskset would pin it.
TEST_F(ThreadsTest, ThreadsFollowTheCpusTheProcessMayRunOn) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  if (TasksNow() != 1) GTEST_SKIP() << "no /proc/self/task, or threads running already";
  const testing::TempFolder folder;
  const Text file = OnDisk(folder);
  const std::vector<std::vector<Text>> kCommands = {
      {"tree", file}, {"export", file}, {"export", file, "--format", "json"}};
  for (const std::vector<Text>& args : kCommands) {
    for (const int cpus : {1, 2}) {
      if (CPU_COUNT(&allowed) < cpus) continue;
      SCOPED_TRACE(args[0] + (args.size() > 2 ? " json" : "") + " on " + Dec(cpus));
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
          if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &pinned), ++taken;
        }
        if (sched_setaffinity(0, sizeof pinned, &pinned) != 0) _exit(100);
        SetFormatThreads(0);
        TaskCountingBuffer buffer;
        std::ostream out(&buffer);
        std::ostringstream err;
        const std::vector<Text> rest(args.begin() + 1, args.end());
        const int status =
            args[0] == "tree" ? TreeCommand(rest, out, err) : ExportCommand(rest, out, err);
        _exit(status != kExitOk ? 101 : buffer.most() - 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), cpus - 1);  // the threads beside the walk's
    }
  }
}

// Another process cuts the file while its table is written (the system keeps a mapped file from
// being cut on Windows): the table ends with the last whole row that could be read, and says so.
TEST_F(ThreadsTest, AFileCutWhileItsTableIsWrittenEndsTheTable) {
  const testing::TempFolder folder;
  const Text file = OnDisk(folder);
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto table = [&](ExportFormat format, const std::function<bool(int64_t)>& tick, TableEnd end) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    DatabaseFile db;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_TRUE(OpenForReading(db, file, err)) << err.str();
    EXPECT_EQ(WriteListTable(db, start_, format, out, tick), end);
    return out.str();
  };
  for (const ExportFormat format : {ExportFormat::kCsv, ExportFormat::kJson}) {
    for (const int threads : {1, 8}) {
      SetFormatThreads(threads);
      const std::string whole = table(
          format, [](int64_t) { return true; }, TableEnd::kWhole);
      // Halfway through the second pass, the file is cut to about its first third, at a page
      // boundary: the rest of a last page would read as zeros from the map.
      const std::string cut = table(
          format,
          [&](int64_t done) {
            if (done == kRecords + kRecords / 2)
              std::filesystem::resize_file(file, bytes.size() / 3 & ~size_t{0xFFFF});
            return true;
          },
          TableEnd::kListCut);
      if (format == ExportFormat::kCsv) {
        EXPECT_TRUE(whole.starts_with(cut) && cut.ends_with("\r\n")) << threads;
        EXPECT_LT(cut.size(), whole.size() / 2) << threads;
        continue;
      }
      const Json rows = Json::parse(cut);
      const Json all = Json::parse(whole);
      EXPECT_LT(rows.size(), all.size() / 2) << threads;
      for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], all[i]) << threads << " " << i;
    }
  }
}
#endif

}  // namespace
}  // namespace lat

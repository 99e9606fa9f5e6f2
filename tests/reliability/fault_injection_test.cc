// Faults of the operating system met while opening, building the skeleton and viewing: reads
// or writes that all fail, writes cut short, a disk that fills up half way, a file that is gone
// by the time it is opened. Each must end in logged and counted errors, without a crash, and
// without a single write anywhere but at the end of the file or at the start of a record the
// run wrote itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/open.h"
#include "latapi/records.h"
#include "ls_reg/environment.h"
#include "tests/reliability/identity_util.h"
#include "tests/support/log_capture.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_db.h"
#include "viewer/grid_canvas.h"
#include "viewer/painter.h"

namespace lat {
namespace {

using testing::MemoryFileSystem;

struct WriteSeen {
  int64_t pos;
  int64_t size_before;
  int32_t code;
};

// The files of a MemoryFileSystem, with every write they receive written down.
class TracingFileSystem : public FileSystem {
 public:
  explicit TracingFileSystem(MemoryFileSystem& memory) : memory_(memory) {
    SetFileSystemForTesting(this);
  }
  ~TracingFileSystem() override { SetFileSystemForTesting(nullptr); }

  int32_t OpenExisting(const Text& name, AccessMode mode, std::unique_ptr<File>* file) override {
    return Wrap(memory_.OpenExisting(name, mode, file), file);
  }
  int32_t CreateNew(const Text& name, std::unique_ptr<File>* file) override {
    return Wrap(memory_.CreateNew(name, file), file);
  }
  bool FileExists(const Text& name) override { return memory_.FileExists(name); }
  bool NameTaken(const Text& name) override { return memory_.NameTaken(name); }
  int32_t Rename(const Text& from, const Text& to) override { return memory_.Rename(from, to); }
  int32_t Remove(const Text& name) override { return memory_.Remove(name); }

  std::vector<WriteSeen> writes;

 private:
  class TracingFile : public File {
   public:
    TracingFile(std::unique_ptr<File> inner, std::vector<WriteSeen>* writes)
        : inner_(std::move(inner)), writes_(writes) {}
    int32_t Read(int64_t pos, void* dst, int32_t n, int32_t* done) override {
      return inner_->Read(pos, dst, n, done);
    }
    int32_t Write(int64_t pos, const void* src, int32_t n, int32_t* done) override {
      int64_t size = 0;
      inner_->Size(&size);
      const int32_t code = inner_->Write(pos, src, n, done);
      writes_->push_back({pos, size, code});
      return code;
    }
    int32_t Size(int64_t* size) override { return inner_->Size(size); }
    int32_t Close() override { return inner_->Close(); }

   private:
    std::unique_ptr<File> inner_;
    std::vector<WriteSeen>* writes_;
  };

  int32_t Wrap(int32_t code, std::unique_ptr<File>* file) {
    if (code == 0) *file = std::make_unique<TracingFile>(std::move(*file), &writes);
    return code;
  }

  MemoryFileSystem& memory_;
};

std::string RootOnly() {
  const PointerRecord root = RootRecordImage();
  return std::string(reinterpret_cast<const char*>(root.data()), root.size());
}

class FaultInjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetProcess();
    log_.emplace();
  }
  void TearDown() override {
    log_.reset();
    testing::ResetProcess();
  }

  // Lays out, paints and clicks every row's margin zones, as a user of the viewer would.
  static void ViewAndClick(DatabaseFile& db) {
    GridCanvas grid(12);
    ViewState view;
    LayoutRows(db, view, grid);
    PaintRows(db, view, grid);
    for (int32_t y = 1; y < 4; ++y) {
      for (int32_t x : {1, 3, 10}) NavigateClick(db, x, y, grid, view);
    }
  }

  // The log lines that report an error of the engine, and those of failed writes.
  int32_t ErrorLines(std::string_view task = "") const {
    int32_t n = 0;
    for (const Text& line : log_->Lines()) {
      if (line.starts_with("LATAPI: ERROR") && line.find(task) != Text::npos) ++n;
    }
    return n;
  }

  // Every write starts at the end of the file, or where a write of this run started before (a
  // record written again in place; the root is such a record when the skeleton is built).
  static void ExpectWritesOnlyWhereAllowed(const std::vector<WriteSeen>& writes, bool root) {
    std::set<int64_t> starts;
    if (root) starts.insert(0);
    for (const WriteSeen& w : writes) {
      EXPECT_TRUE(w.pos == w.size_before || starts.count(w.pos) != 0)
          << "write at " << w.pos << " into a file of " << w.size_before;
      starts.insert(w.pos);
    }
  }

  static int32_t FailedWrites(const std::vector<WriteSeen>& writes) {
    int32_t n = 0;
    for (const WriteSeen& w : writes) n += w.code != 0 ? 1 : 0;
    return n;
  }

  // "System" and "Data" holding two rows, as an existing database holds them; its bytes.
  std::string SmallDatabase(const Text& name) {
    {
      DatabaseFile db;
      testing::AttachNewDatabase(db, name);
      testing::BuildTree(db, "System\n  Version\nData\n  Row 1\n  Row 2\n");
    }
    fs_.writes.clear();
    return memory_.Contents(name);
  }

  MemoryFileSystem memory_;
  TracingFileSystem fs_{memory_};
  std::optional<testing::LogCapture> log_;
};

TEST_F(FaultInjectionTest, ReadsThatAllFailChangeNothing) {
  const std::string before = SmallDatabase("x.pdb");
  memory_.FailReads(30);
  DatabaseFile db;
  Open(db, "x.pdb");
  EXPECT_TRUE(db.IsOpen());
  ViewAndClick(db);
  // A root that cannot be read looks empty; building a skeleton into it would bury the data.
  EXPECT_THAT(fs_.writes, ::testing::IsEmpty());
  EXPECT_TRUE(memory_.Contents("x.pdb") == before);
  EXPECT_GT(ErrorLines("TASK:read file CODE POSITION:10"), 0);
  EXPECT_EQ(Log().ErrorCount, ErrorLines());

  // Reads that start failing once the database is open and shown.
  log_.emplace();
  memory_.FailReads(0);
  Open(db, "x.pdb");
  memory_.FailReads(30);
  ViewAndClick(db);
  EXPECT_THAT(fs_.writes, ::testing::IsEmpty());
  EXPECT_GT(ErrorLines("TASK:read file CODE POSITION:10"), 0);
  EXPECT_EQ(Log().ErrorCount, ErrorLines());
}

TEST_F(FaultInjectionTest, FailedWritesWhileBuildingTheSkeleton) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> arrange;
    int32_t code;
    size_t most;  // bytes the file may hold afterwards
  } cases[] = {
      {"every write fails", [](auto& fs) { fs.FailWrites(29); }, 29, 256},
      {"every write cut short", [](auto& fs) { fs.ShortWrites(100, 39); }, 39, 20684},
      {"disk full half way", [](auto& fs) { fs.DiskFullAfter(5000); }, 39, 5256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ResetProcess();
    log_.emplace();
    memory_.SetContents("new.pdb", RootOnly());
    memory_.FailWrites(0);
    memory_.ShortWrites(-1);
    memory_.DiskFullAfter(-1);
    fs_.writes.clear();
    c.arrange(memory_);
    DatabaseFile db;
    Open(db, "new.pdb");
    ViewAndClick(db);

    ExpectWritesOnlyWhereAllowed(fs_.writes, true);
    const int32_t failed = FailedWrites(fs_.writes);
    EXPECT_GT(failed, 0);
    EXPECT_EQ(ErrorLines(" TASK:write file CODE POSITION:9"), failed);
    EXPECT_EQ(ErrorLines("ERROR " + Dec(c.code) + " "), ErrorLines());
    EXPECT_EQ(Log().ErrorCount, ErrorLines());
    EXPECT_LE(memory_.Contents("new.pdb").size(), c.most);

    // What the failure left is still a database to view, and viewing it writes nothing.
    const std::string left = memory_.Contents("new.pdb");
    memory_.FailWrites(0);
    memory_.ShortWrites(-1);
    memory_.DiskFullAfter(-1);
    fs_.writes.clear();
    DatabaseFile again;
    Open(again, "new.pdb", OpenPolicy::kViewOnly);
    ViewAndClick(again);
    EXPECT_THAT(fs_.writes, ::testing::IsEmpty());
    EXPECT_TRUE(memory_.Contents("new.pdb") == left);
  }
}

}  // namespace
}  // namespace lat

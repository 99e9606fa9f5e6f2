// `lattisan show` clicked through every list it can reach, links followed both ways: every
// database file is byte-identical afterwards and no file has been added, whatever the file
// holds (the demo pair, the skeletons, damaged files).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <deque>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/open.h"
#include "ls_reg/environment.h"
#include "tests/reliability/identity_util.h"
#include "tests/support/memory_file_system.h"
#include "viewer/cli/command_line.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/show.h"
#include "viewer/grid_canvas.h"
#include "viewer/keys.h"
#include "viewer/painter.h"

namespace lat {
namespace {

using ::testing::HasSubstr;

// The screens `lattisan show` prints, from the first one on, each reached by one more click on
// a disc of the one before: every sub-list, every parent list, every link.
class ShowExplorer {
 public:
  explicit ShowExplorer(std::string file) : file_(std::move(file)) {}

  // Explores up to `most` screens; the distinct screens seen, each after the name of the file
  // it shows, without the selection mark.
  std::set<std::string> Explore(size_t most) {
    std::deque<Path> todo{{{}, file_}};
    while (!todo.empty() && runs_ < most) {
      const Path path = todo.front();
      todo.pop_front();
      const std::string screen = Run(path.clicks);
      if (!screens_.insert(path.file + "\n" + Unselected(screen)).second) continue;
      std::istringstream lines(screen);
      std::string line;
      for (int32_t y = 0; std::getline(lines, line); ++y) {
        if (line.size() > 2 && line[2] == '>') todo.push_back(path.With(3, y, path.file));
        if (line.size() > 2 && line[2] == '@') todo.push_back(path.With(3, y, LinkedFile(line)));
        if (!line.empty() && line[0] == '<') todo.push_back(path.With(1, y, path.file));
      }
    }
    return screens_;
  }

 private:
  struct Path {
    std::vector<GridClick> clicks;
    std::string file;  // the file the screen shows
    Path With(int32_t x, int32_t y, std::string to) const {
      Path next{clicks, std::move(to)};
      next.clicks.push_back({x, y});
      return next;
    }
  };

  // The file named by a link's caption: "  @ [AUTOMATISK] FILE : TARGET".
  static std::string LinkedFile(std::string line) {
    line = line.substr(4, line.find(" : ") - 4);
    const std::string mark = "[AUTOMATISK] ";
    return line.starts_with(mark) ? line.substr(mark.size()) : line;
  }

  static std::string Unselected(std::string screen) {
    std::istringstream lines(screen);
    std::string line, out;
    while (std::getline(lines, line))
      out += (line.size() > 1 ? line.replace(1, 1, " ") : line) + "\n";
    return out;
  }

  std::string Run(const std::vector<GridClick>& clicks) {
    ++runs_;
    ShowRequest request;
    request.file = file_;
    request.clicks = clicks;
    std::ostringstream out, err;
    RunShow(request, out, err);
    return out.str();
  }

  std::string file_;
  std::set<std::string> screens_;
  size_t runs_ = 0;
};

using ShowIdentityTest = testing::FreshProcessTest;

TEST_F(ShowIdentityTest, ClickingThroughTheDemoPairChangesNeitherFile) {
  testing::WorkingFolder folder;
  const auto seeds = testing::SeedDatabases();
  folder.Write("demo.pdb", seeds.at("demo.pdb"));
  folder.Write("lenke.pdb", seeds.at("lenke.pdb"));
  const auto before = testing::FolderContents(folder.path());

  std::string all;
  for (const std::string& screen : ShowExplorer("demo.pdb").Explore(400)) all += screen;
  // Every list of both files: customers, the goods two levels down, the system lists of each,
  // the suppliers across the link, and back again.
  for (const char* shown :
       {"Ola Nordmann", "Hammer, 600 g", "Spade", "Fjordst", "Original File Name: demo.pdb",
        "Original File Name: lenke.pdb", "demo.pdb : Kunder", "lenke.pdb : "}) {
    EXPECT_THAT(all, HasSubstr(shown));
  }
  EXPECT_TRUE(testing::FolderContents(folder.path()) == before);
}

TEST_F(ShowIdentityTest, EverySeedDatabaseIsLeftAsItWas) {
  testing::WorkingFolder folder;
  for (const auto& [name, bytes] : testing::SeedDatabases()) folder.Write(name, bytes);
  const auto before = testing::FolderContents(folder.path());
  for (const auto& [name, bytes] : before) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ShowExplorer(name).Explore(60).empty());
  }
  // A root without records keeps its 256 bytes: only the window may build a skeleton.
  EXPECT_EQ(before.at("root-only.pdb").size(), 256u);
  EXPECT_TRUE(testing::FolderContents(folder.path()) == before);
}

// What show printed when it held a grid of the whole list: laid out and painted after every
// change of list, the clicks and keys drawing straight on it, every line printed at the end.
std::string WholeGrid(const ShowRequest& request) {
  DatabaseFile db;
  std::ostringstream ignored;
  if (!OpenForReading(db, request.file, ignored)) return "";
  GridCanvas grid;
  ViewState view;
  const auto paint_all = [&] {
    LayoutRows(db, view, grid);
    grid.SetLineCount(db.IsOpen() ? view.RowCount + 1 : 0);
    LayoutRows(db, view, grid);
    PaintRows(db, view, grid);
  };
  paint_all();
  size_t key = 0;
  const auto press_keys_before = [&](size_t n) {
    for (; key < request.keys.size() && request.keys[key].after_clicks <= n; ++key) {
      if (PressKey(db, view, grid, request.keys[key].key) > 0) paint_all();
    }
  };
  for (size_t n = 0; n < request.clicks.size(); ++n) {
    press_keys_before(n);
    if (NavigateClick(db, request.clicks[n].x, request.clicks[n].y, grid, view) > 0) paint_all();
  }
  press_keys_before(request.clicks.size());
  std::string out;
  for (int32_t y = 0; y < grid.LineCount(); ++y) out += ToUtf8(grid.Line(y), true) + "\n";
  return out;
}

// show paints a row at a time to keep its memory small; what it prints is what the whole grid
// showed, after clicks that only move the selection, keys that leave the list or cannot, and
// on damaged files where a key moves the cursor without a new layout.
TEST_F(ShowIdentityTest, PrintsWhatAGridOfTheWholeListShows) {
  testing::WorkingFolder folder;
  const auto seeds = testing::SeedDatabases();
  for (const auto& [name, bytes] : seeds) folder.Write(name, bytes);
  using K = ViewKey;
  const struct {
    std::vector<GridClick> clicks;
    std::vector<GridKey> keys;
  } runs[] = {
      {{}, {}},
      {{{5, 2}}, {}},
      {{{20, 32}}, {{K::kEnter, 1}}},
      {{{5, 3}, {5, 7}}, {}},
      {{{5, 1}}, {{K::kLeft, 1}}},
      {{}, {{K::kLeft, 0}}},
      {{{5, 4}}, {{K::kDown, 1}, {K::kEnd, 1}}},
      {{{5, 2}}, {{K::kEnd, 0}}},
      {{{5, 2}, {5, 3}}, {{K::kEnter, 1}}},
      {{{3, 3}, {4, 2}}, {{K::kEnter, 1}, {K::kDown, 1}, {K::kBackspace, 2}}},
      {{{2, 5}}, {{K::kEnd, 0}, {K::kUp, 0}, {K::kUp, 0}}},
  };
  for (const auto& [name, bytes] : seeds) {
    for (const auto& run : runs) {
      ShowRequest request;
      request.file = name;
      request.clicks = run.clicks;
      request.keys = run.keys;
      std::ostringstream out, err;
      const int status = RunShow(request, out, err);
      // A file without a root record is no database: show says so and prints no grid.
      if (err.str().find("ingen Lattisan-database") != std::string::npos) {
        EXPECT_EQ(status, 1) << name;
        EXPECT_EQ(out.str(), "") << name;
        continue;
      }
      EXPECT_EQ(out.str(), WholeGrid(request))
          << name << " after " << run.clicks.size() << " clicks and " << run.keys.size() << " keys";
    }
  }
}

TEST_F(ShowIdentityTest, AFileGoneBeforeItIsOpenedIsNotCreated) {
  testing::MemoryFileSystem fs;
  fs.Install();
  fs.SetContents("gone.pdb", testing::SeedDatabases().at("demo.pdb"));
  fs.VanishBeforeOpen("gone.pdb");
  testing::LogCapture log;
  ShowRequest request;
  request.file = "gone.pdb";
  std::ostringstream out, err;
  EXPECT_EQ(RunShow(request, out, err), kExitCannotOpen);
  EXPECT_THAT(err.str(), HasSubstr("Kan ikke"));
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(fs.Has("gone.pdb"));
  EXPECT_EQ(fs.writes(), 0);
  EXPECT_THAT(
      log.Lines(),
      ::testing::Contains("LATAPI: ERROR opening file. System reported error: 2 Filen fins ikke"));
  EXPECT_EQ(Log().ErrorCount, 1);
}

}  // namespace
}  // namespace lat

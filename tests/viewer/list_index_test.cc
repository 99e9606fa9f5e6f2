// The index of a long list answers a layout as the walk would, however another process edits
// the file between the layouts: an index of a file that changed is never used.
#include "viewer/list_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "latapi/database_file.h"
#include "latapi/records.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_db.h"
#include "viewer/painter.h"
#include "viewer/recording_canvas.h"

namespace lat {
namespace {

constexpr int kRecords = ListIndexes::kMinRows + 900;
constexpr int64_t kSettleNs = 20'000'000;  // the tests wait this long after an edit, and more

// What a layout and a paint show.
struct Screen {
  int32_t row_count, selected_row, top_row;
  std::vector<int32_t> rows;
  std::vector<TextCall> texts;
  std::vector<Rect> fills;
  bool operator==(const Screen&) const = default;
};

class ListIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_.File("lang.pdb");
    {
      DatabaseFile db;
      ASSERT_TRUE(testing::AttachNewDatabase(db, path_));
      std::string outline = "Data\n";
      for (int i = 0; i < kRecords; ++i) outline += "  Post " + std::to_string(i) + "\n";
      const std::vector<int32_t> made = testing::BuildTree(db, outline);
      list_.assign(made.begin() + 1, made.end());
    }
    SetModified(-10);
    indexes().SetEnabled(true);
    indexes().SetSettleNs(kSettleNs);
    std::this_thread::sleep_for(std::chrono::nanoseconds(2 * kSettleNs));
    ASSERT_TRUE(testing::AttachExistingDatabase(db_, path_, AccessMode::kReadOnly));
  }
  void TearDown() override {
    indexes().SetSettleNs(ListIndexes::kSettleNs);
    indexes().SetEnabled(false);
  }

  static ListIndexes& indexes() { return ListIndexesOfProcess(); }

  // The file's modification time, seconds from now.
  void SetModified(int seconds) {
    const timespec now{time(nullptr) + seconds, 0};
    const timespec times[2] = {now, now};
    ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
  }
  timespec Modified() const {
    struct stat st {};
    ::stat(path_.c_str(), &st);
    return st.st_mtim;
  }

  Screen Show(int32_t pos) {
    RecordingCanvas canvas;
    ViewState view;
    db_.Datapointer.Load(pos);
    LayoutRows(db_, view, canvas);
    PaintRows(db_, view, canvas);
    Screen screen{view.RowCount, view.SelectedRow, view.TopRow, {}, canvas.Texts(), {}};
    screen.rows.assign(view.RowPositions.begin(), view.RowPositions.begin() + view.VisibleRows);
    for (const DrawCall& call : canvas.Calls(DrawKind::kFill)) screen.fills.push_back(call.box);
    return screen;
  }
  // The same with no index at all: the walk.
  Screen Walked(int32_t pos) {
    indexes().SetEnabled(false);
    Screen screen = Show(pos);
    indexes().SetEnabled(true);
    return screen;
  }

  // Sets a link of the record at pos, in another process.
  void Relink(const std::vector<std::pair<int32_t, std::pair<int, int32_t>>>& edits) {
    const pid_t child = ::fork();
    if (child == 0) {
      const int fd = ::open(path_.c_str(), O_WRONLY);
      for (const auto& [pos, link] : edits) {
        const int32_t value = link.second;  // little-endian, as the file holds it
        if (::pwrite(fd, &value, 4, pos + link.first) != 4) ::_exit(1);
      }
      ::_exit(::close(fd) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  testing::TempFolder folder_;
  Text path_;
  std::vector<int32_t> list_;  // the list as the file holds it
  DatabaseFile db_;
};

// The positions of a list as the layout keeps them: from the record at `at` up, turned round,
// then from the one below it down.
ListIndex Kept(const std::vector<int32_t>& list, size_t at) {
  PositionRuns up;
  PositionRuns down;
  for (size_t i = at + 1; i-- > 0;) up.Add(list[i]);
  for (size_t i = at + 1; i < list.size(); ++i) down.Add(list[i]);
  up.Finish();
  down.Finish();
  up.Reverse();
  up.Append(down);
  up.ShrinkToFit();
  const size_t bytes = up.bytes();
  EXPECT_LE(bytes, 4 * list.size() + 48) << "more than 4 bytes a record";
  return ListIndex(FileIdentity{}, std::move(up));
}

// Lists laid out in the file as appending, editing and moving records leave them: every row's
// position and every position's row are the list's, from a cursor anywhere in it.
TEST(PositionRunsTest, AnswerAsTheListInEveryShape) {
  std::mt19937 random(7);
  auto appended = [](int n, int32_t from, int32_t step) {
    std::vector<int32_t> list;
    for (int i = 0; i < n; ++i) list.push_back(from + i * step);
    return list;
  };
  auto shuffled = [&](std::vector<int32_t> list) {
    std::shuffle(list.begin(), list.end(), random);
    return list;
  };
  // Runs of 15, 16 and 17 records (too short, and just long enough), their steps alternating.
  std::vector<int32_t> short_runs;
  for (int32_t pos = 40, run = 0; short_runs.size() < 5000; ++run) {
    const int32_t step = run % 2 == 0 ? 318 : 636;
    for (int k = 0; k < 15 + run % 3; ++k, pos += step) short_runs.push_back(pos);
  }
  // Steps of 318 and 400 in turn: no run at all, but rising.
  std::vector<int32_t> two_steps{40};
  while (two_steps.size() < 5000)
    two_steps.push_back(two_steps.back() + (two_steps.size() % 2 ? 318 : 400));
  // An appended list some of whose records were moved to the end of the file.
  std::vector<int32_t> moved = appended(6000, 40, 318);
  for (int k = 0; k < 40; ++k) moved[1 + random() % 5998] = 318 * (6000 + k) + 40;
  // Two appended lists joined, the second one's records between the first one's.
  std::vector<int32_t> joined = appended(3000, 40, 636);
  for (int32_t pos : appended(3000, 358, 636)) joined.push_back(pos);
  // The largest positions: steps whose products pass 32 bits.
  const int32_t top = std::numeric_limits<int32_t>::max() - 400;
  const std::vector<std::vector<int32_t>> lists = {
      appended(5000, 40, 318),
      appended(5000, 318 * 5000 + 40, -318),
      appended(5000, top - 4999 * 400, 400),
      appended(1, 40, 318),
      shuffled(appended(5000, 40, 318)),
      short_runs,
      two_steps,
      moved,
      joined,
  };
  for (size_t n = 0; n < lists.size(); ++n) {
    const std::vector<int32_t>& list = lists[n];
    for (size_t at : {size_t{0}, list.size() / 3, list.size() - 1}) {
      const ListIndex index = Kept(list, at);
      ASSERT_TRUE(index.whole());
      ASSERT_EQ(index.rows(), static_cast<int32_t>(list.size())) << "list " << n;
      for (int32_t row = 0; row < index.rows(); ++row) {
        ASSERT_EQ(index.At(row), list[static_cast<size_t>(row)]) << "list " << n << " row " << row;
        ASSERT_EQ(index.RowOf(list[static_cast<size_t>(row)]), row) << "list " << n;
      }
      for (int32_t absent : {list.front() + 1, list.back() - 1, 2, top + 1}) {
        ASSERT_EQ(index.RowOf(absent), -1) << "list " << n << " position " << absent;
      }
    }
  }
  // The common case takes a few runs, not 4 bytes a record.
  EXPECT_LT(Kept(appended(5000, 40, 318), 4999).bytes(), 100u);
}

// A record twice in the list (no walk gives such a list) is not an index.
TEST(PositionRunsTest, ARecordTwiceIsNotWhole) {
  std::vector<int32_t> list{500, 100, 900, 100, 700};
  EXPECT_FALSE(Kept(list, 2).whole());
}

constexpr int kUp = 8;
constexpr int kDown = 12;

// Records taken out of the list and put back elsewhere by another process, the modification
// time put back as it was half of the time (then only the change time tells); between the
// edits, layouts from random records, each compared with the walk.
TEST_F(ListIndexTest, LayoutsAreTheWalksWhateverAnotherProcessChanges) {
  std::mt19937 random(18);
  auto any = [&](size_t n) { return static_cast<size_t>(random() % n); };
  int32_t moved = list_.back();  // the record moved last, whose row an old index has wrong
  for (int round = 0; round < 12; ++round) {
    for (int k = 0; k < 3; ++k) {
      const int32_t pos = k == 0 ? moved : list_[any(list_.size())];
      const Screen shown = Show(pos);  // by the index of the file before the edit, if trusted
      const Screen walked = Walked(pos);
      ASSERT_EQ(walked.row_count, static_cast<int32_t>(list_.size()));
      ASSERT_EQ(walked.rows.front(), list_[static_cast<size_t>(walked.top_row)]);
      ASSERT_EQ(shown, walked) << "round " << round;
      ASSERT_EQ(Show(pos), walked) << "round " << round;  // keeps an index
      ASSERT_EQ(Show(pos), walked) << "round " << round;  // uses it
    }
    EXPECT_GT(indexes().bytes(), 0u) << "round " << round;
    // Moves a record from inside the list to after another one.
    const size_t from = 1 + any(list_.size() - 2);
    moved = list_[from];
    const int32_t before = list_[from - 1];
    const int32_t after = list_[from + 1];
    list_.erase(list_.begin() + static_cast<long>(from));
    const size_t to = any(list_.size() - 1);
    const int32_t x = list_[to];
    const int32_t y = list_[to + 1];
    list_.insert(list_.begin() + static_cast<long>(to + 1), moved);
    const timespec modified = Modified();
    Relink({{before, {kDown, after}},
            {after, {kUp, before}},
            {x, {kDown, moved}},
            {moved, {kUp, x}},
            {moved, {kDown, y}},
            {y, {kUp, moved}}});
    if (round % 2 == 0) {
      const timespec times[2] = {modified, modified};
      ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(2 * kSettleNs));
  }
}

// A link past the end of the file ends the layout's walk there, and the engine reports it as
// it reports the cursor's own step over that link.
TEST_F(ListIndexTest, ALinkPastTheEndEndsTheWalkAsTheCursorsOwnStep) {
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  // Past the end the step is a short read, logged nowhere; a negative link fails and is logged.
  struct Case {
    int32_t down;
    bool logged;
  } cases[] = {{static_cast<int32_t>(st.st_size) + 1000, false}, {-256, true}};
  for (const Case& c : cases) {
    Relink({{list_.back(), {kDown, c.down}}});
    std::vector<Text> stepped;
    {
      testing::LogCapture log;
      db_.Datapointer.Load(list_.back());
      EXPECT_NE(db_.Datapointer.MoveDown(), 0);
      stepped = log.Lines();
    }
    EXPECT_EQ(stepped.empty(), !c.logged) << c.down;
    testing::LogCapture log;
    EXPECT_EQ(Walked(list_.front()).row_count, kRecords) << c.down;
    EXPECT_EQ(log.Lines(), stepped) << c.down;
  }
}

// A cursor whose copy of its record is older than the file walks from that copy; the index,
// which knows only the file, must not answer for it.
TEST_F(ListIndexTest, ACursorHoldingAnOlderCopyOfItsRecordWalks) {
  db_.Datapointer.Load(list_[100]);
  const PointerRecord older = db_.Datapointer.Current;
  // list_[100] moves to after list_[3000].
  Relink({{list_[99], {kDown, list_[101]}},
          {list_[101], {kUp, list_[99]}},
          {list_[3000], {kDown, list_[100]}},
          {list_[100], {kUp, list_[3000]}},
          {list_[100], {kDown, list_[3001]}},
          {list_[3001], {kUp, list_[100]}}});
  std::this_thread::sleep_for(std::chrono::nanoseconds(2 * kSettleNs));
  Show(list_[5]);
  ASSERT_NE(indexes().Find(db_, list_[100]), nullptr);
  auto laid_out = [&](bool indexed) {
    indexes().SetEnabled(indexed);
    db_.Datapointer.Current = older;
    RecordingCanvas canvas;
    ViewState view;
    LayoutRows(db_, view, canvas);
    indexes().SetEnabled(true);
    return std::vector<int32_t>{view.RowCount, view.SelectedRow, view.TopRow, view.TopRecord};
  };
  const std::vector<int32_t> indexed = laid_out(true);  // before the walk: disabling drops it
  EXPECT_EQ(indexed, laid_out(false));
}

// An index is not kept for a file modified less than the settling time ago, and a write of
// the engine's own, to any file, drops every index.
TEST_F(ListIndexTest, NotKeptForAFreshFileAndDroppedByTheEnginesWrites) {
  indexes().SetSettleNs(ListIndexes::kSettleNs);
  SetModified(0);
  Show(list_[5]);
  EXPECT_EQ(indexes().bytes(), 0u);
  indexes().SetSettleNs(0);
  Show(list_[5]);
  EXPECT_NE(indexes().Find(db_, list_[5]), nullptr);
  {
    DatabaseFile other;
    ASSERT_TRUE(testing::AttachNewDatabase(other, folder_.File("annen.pdb")));
    other.Datapointer.Save();
  }
  EXPECT_EQ(indexes().Find(db_, list_[5]), nullptr);
  EXPECT_EQ(indexes().bytes(), 0u);
}

}  // namespace
}  // namespace lat

// Lists whose links disagree, as damaged files hold them: the layout, a scroll, the index of a
// long list and `lattisan show` give the rows the plain walk gives (the first record of the
// list through the cursor's Up links, then counting down its Down links, the cursor's record
// selected where the count meets it), whichever shortcut they take on a sound list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "latapi/database_file.h"
#include "latapi/records.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/cli/command_line.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/show.h"
#include "viewer/list_index.h"
#include "viewer/painter.h"
#include "viewer/recording_canvas.h"

namespace lat {
namespace {

constexpr int kShort = 9;
constexpr int kLong = ListIndexes::kMinRows + 300;
// Offsets of the links in a pointer record.
constexpr int kPosAt = 4;
constexpr int kUpAt = 8;
constexpr int kDownAt = 12;
// Targets of a damaged link that are no row of the list.
constexpr int kStray = -1;          // a record of another list
constexpr int kPastEnd = -2;        // beyond the end of the file
constexpr int kNone = -3;           // 0: no link
constexpr int kStrayRow = 1 << 20;  // as a damaged row: that record of another list

struct Damage {
  int row;  // counted from the end when negative: -1 is the last row
  int link;
  int to;  // a row (from the end when below kNone), or kStray, kPastEnd, kNone
};

struct DamagedList {
  const char* name;
  int rows;
  std::vector<Damage> damage;
};

// What a layout and a paint show: the rows by the Pos each holds, the selected one marked.
struct Screen {
  int32_t row_count = 0;
  int32_t selected_row = 0;
  int32_t top_row = 0;
  std::vector<int32_t> rows;
  bool operator==(const Screen&) const = default;
};

void PrintTo(const Screen& s, std::ostream* os) {
  *os << "rows " << s.row_count << ", selected " << s.selected_row << ", top " << s.top_row
      << ", shown";
  for (int32_t pos : s.rows) *os << ' ' << pos;
}

// The walk as the format has it, on the engine's own cursor: First, then down to the end,
// each loop cut where a list would outgrow the file; the rows shown from GotoRow(top + 1).
// `names`, when given, gets the name of each record shown.
Screen Walked(DatabaseFile& db, int32_t visible, int32_t top = -1,
              std::vector<std::string>* names = nullptr) {
  Datapointer& cursor = db.Datapointer;
  const PointerRecord held = cursor.Current;
  const int32_t limit = db.RecordLimit();
  Screen s;
  s.row_count = 1;
  cursor.First();
  while (!cursor.IsLast() && s.row_count < limit && cursor.MoveDown() == 0) {
    ++s.row_count;
    if (cursor.Current.Pos() != held.Pos()) continue;
    s.selected_row = s.row_count - 1;
    if (s.selected_row >= visible) s.top_row = s.selected_row - visible + 1;
  }
  if (top >= 0) s.top_row = top;
  cursor.Current = held;
  cursor.GotoRow(s.top_row + 1);
  for (int32_t k = 0; k < visible; ++k) {
    s.rows.push_back(cursor.Current.Pos());
    if (names != nullptr) names->push_back(Shown(cursor.ReadHeader()));
    if (cursor.MoveDown() != 0) break;
  }
  cursor.Current = held;
  return s;
}

class DamagedListTest : public testing::ViewerTest,
                        public ::testing::WithParamInterface<DamagedList> {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    path_ = folder_.File("skadet.pdb");
    const DamagedList& list = GetParam();
    {
      DatabaseFile db;
      ASSERT_TRUE(testing::AttachNewDatabase(db, path_));
      std::string outline = "Data\n";
      for (int i = 0; i < list.rows; ++i) outline += "  r" + std::to_string(i) + "\n";
      outline += "Annen\n  s0\n  s1\n  s2\n";
      const std::vector<int32_t> made = testing::BuildTree(db, outline);
      rows_.assign(made.begin() + 1, made.begin() + 1 + list.rows);
      stray_ = made[static_cast<size_t>(list.rows) + 3];
      size_ = db.AppendPos();
    }
    for (const Damage& d : list.damage) Patch(Row(d.row), d.link, Target(d.to));
    const timespec past{time(nullptr) - 10, 0};
    const timespec times[2] = {past, past};
    ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
    ListIndexesOfProcess().SetEnabled(true);
    ListIndexesOfProcess().SetSettleNs(0);
    ASSERT_TRUE(testing::AttachExistingDatabase(db_, path_, AccessMode::kReadOnly));
  }
  void TearDown() override {
    ListIndexesOfProcess().SetSettleNs(ListIndexes::kSettleNs);
    ListIndexesOfProcess().SetEnabled(false);
    ViewerTest::TearDown();
  }

  int32_t Row(int row) const {
    if (row == kStrayRow) return stray_;
    return rows_[static_cast<size_t>(row < 0 ? static_cast<int>(rows_.size()) + row : row)];
  }
  int32_t Target(int to) const {
    if (to == kStray) return stray_;
    if (to == kPastEnd) return size_ + 4096;
    if (to == kNone) return 0;
    return Row(to < kNone ? to - kNone : to);
  }
  void Patch(int32_t pos, int link, int32_t value) {
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(pos + link);
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                           static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    file.write(bytes, 4);
    ASSERT_TRUE(file.good());
  }

  // The cursors tried: every row of a short list; of a long one the ends, the rows around each
  // damaged one and the middle; and the record the damage leads out to.
  std::vector<int32_t> Cursors() const {
    const int n = static_cast<int>(rows_.size());
    std::set<int> picked;
    if (n <= kShort) {
      for (int i = 0; i < n; ++i) picked.insert(i);
    } else {
      picked = {0, 1, n / 2, n - 2, n - 1};
      for (const Damage& d : GetParam().damage) {
        if (d.row == kStrayRow) continue;
        const int at = d.row < 0 ? n + d.row : d.row;
        for (int k = std::max(at - 2, 0); k <= std::min(at + 2, n - 1); ++k) picked.insert(k);
      }
    }
    std::vector<int32_t> cursors;
    for (int i : picked) cursors.push_back(rows_[static_cast<size_t>(i)]);
    cursors.push_back(stray_);
    return cursors;
  }

  Screen Painted(const ViewState& view) const {
    Screen s{view.RowCount, view.SelectedRow, view.TopRow, {}};
    s.rows.assign(view.RowPositions.begin(), view.RowPositions.begin() + view.PaintedRows);
    return s;
  }

  testing::TempFolder folder_;
  Text path_;
  std::vector<int32_t> rows_;
  int32_t stray_ = 0;
  int32_t size_ = 0;
  DatabaseFile db_;
};

// Five rows under the header: a short list scrolls too.
RecordingCanvas SmallCanvas() {
  CanvasMetrics metrics;
  metrics.clip = {0, 0, 514, 6 * metrics.text_height};
  return RecordingCanvas(metrics);
}

TEST_P(DamagedListTest, LayoutScrollAndIndexGiveTheWalksRows) {
  const auto fresh = [] { return GetParam().rows <= kShort ? SmallCanvas() : RecordingCanvas(); };
  RecordingCanvas canvas = fresh();
  for (int pass = 0; pass < 2; ++pass) {  // the second one answered by an index where kept
    for (const int32_t at : Cursors()) {
      SCOPED_TRACE(::testing::Message() << "cursor at " << at << ", pass " << pass);
      db_.Datapointer.Load(at);
      const PointerRecord loaded = db_.Datapointer.Current;
      ViewState view;
      RecordingCanvas laid_out = fresh();
      LayoutRows(db_, view, laid_out);
      PaintRows(db_, view, laid_out);
      const Screen walked = Walked(db_, view.VisibleRows);
      ASSERT_EQ(Painted(view), walked);
      // PopPosition reloads the record at its Pos, where it says it lies.
      if (loaded.Pos() == at) {
        EXPECT_TRUE(db_.Datapointer.Current == loaded);
      }
      // One yellow band, on the walk's selected row: the cursor's own wherever the count meets
      // it (the rows compared above show which record is there).
      const std::vector<DrawCall> fills = laid_out.Calls(DrawKind::kFill);
      const int32_t selected = walked.selected_row - walked.top_row;
      EXPECT_EQ(std::count_if(fills.begin(), fills.end(),
                              [&](const DrawCall& fill) { return fill.color == kYellow; }),
                1);
      EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [&](const DrawCall& fill) {
        return fill.color == kYellow && fill.box.Top == (selected + 1) * view.RowHeight;
      }));
      const int32_t last = view.RowCount - 1;
      for (int32_t top : {1, last, last - view.VisibleRows + 1, last / 2, 0, last - 1, 2}) {
        view.TopRow = std::clamp(top, 0, last);
        PaintRows(db_, view, canvas);
        ASSERT_EQ(Painted(view), Walked(db_, view.VisibleRows, view.TopRow)) << "top " << top;
      }
    }
  }
}

// show lays out the whole list at once; each line names its record, the selected one marked.
TEST_P(DamagedListTest, ShowPrintsTheWalksRows) {
  if (GetParam().rows > kShort) GTEST_SKIP() << "the short lists stand for both";
  for (const int32_t at : Cursors()) {
    SCOPED_TRACE(::testing::Message() << "cursor at " << at);
    db_.Datapointer.Load(at);
    if (db_.Datapointer.Current.Pos() != at) continue;  // show loads only a record lying there
    // show's grid has a line for each row the count found, and the paint fills them all.
    std::vector<std::string> names;
    const Screen walked = Walked(db_, Walked(db_, kLong).row_count, 0, &names);
    std::string expected = "\n";  // the header of a list without definitions
    for (size_t k = 0; k < names.size(); ++k) {
      expected += (static_cast<int32_t>(k) == walked.selected_row ? "@" : "") + names[k] + '\n';
    }
    ShowRequest request;
    request.file = path_;
    request.position = at;
    std::ostringstream out;
    std::ostringstream err;
    // A list that does not read whole from its first record to its last ends show with 1.
    const int status = RunShow(request, out, err);
    ASSERT_TRUE(status == kExitOk || status == kExitDamaged) << err.str();
    std::string shown;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      // The discs stand in cells 0 and 2, the selection's mark in cell 1, the text from 4.
      const bool marked = line.size() > 1 && line[1] == '*';
      shown += (marked ? "@" : "") + (line.size() > 4 ? line.substr(4) : "") + '\n';
    }
    EXPECT_EQ(shown, expected);
  }
}

// Each way two links can disagree, at the top, in the middle and at the end of a short and of
// a long list. Rows count from 0; a negative row from the end.
const DamagedList kDamagedLists[] = {
    {"Sound", kShort, {}},
    {"SoundLong", kLong, {}},
    {"UpSkipsAtTop", kShort, {{2, kUpAt, 0}}},
    {"UpSkipsInMiddle", kShort, {{5, kUpAt, 3}}},
    {"UpSkipsAtEnd", kShort, {{-1, kUpAt, -3 + kNone}}},
    {"UpSkipsLong", kLong, {{-1, kUpAt, -3 + kNone}}},
    {"UpSkipsFarUpLong", kLong, {{200, kUpAt, 150}}},
    {"DownSkipsAtTop", kShort, {{0, kDownAt, 2}}},
    {"DownSkipsInMiddle", kShort, {{3, kDownAt, 5}}},
    {"DownSkipsAtEnd", kShort, {{-3, kDownAt, -1 + kNone}}},
    {"DownSkipsLong", kLong, {{kLong / 2, kDownAt, kLong / 2 + 40}}},
    {"UpOutsideAtTop", kShort, {{0, kUpAt, kStray}}},
    {"UpOutsideInMiddle", kShort, {{4, kUpAt, kStray}}},
    {"UpOutsideLong", kLong, {{-2, kUpAt, kStray}}},
    {"DownOutsideInMiddle", kShort, {{4, kDownAt, kStray}}},
    {"DownOutsideAtEnd", kShort, {{-1, kDownAt, kStray}}},
    {"DownOutsideLong", kLong, {{100, kDownAt, kStray}}},
    {"UpPastTheEnd", kShort, {{4, kUpAt, kPastEnd}}},
    {"DownPastTheEnd", kShort, {{4, kDownAt, kPastEnd}}},
    {"UpEndsEarly", kShort, {{4, kUpAt, kNone}}},
    {"DownEndsEarly", kShort, {{4, kDownAt, kNone}}},
    {"DownEndsEarlyLong", kLong, {{kLong - 50, kDownAt, kNone}}},
    {"UpCycle", kShort, {{2, kUpAt, 4}}},
    {"UpCycleAtTop", kShort, {{0, kUpAt, 0}}},
    {"DownCycle", kShort, {{5, kDownAt, 1}}},
    {"DownCycleAtEnd", kShort, {{-1, kDownAt, -1 + kNone}}},
    {"DownCycleLong", kLong, {{-1, kDownAt, 10}}},
    {"MutualCycle", kShort, {{0, kUpAt, -1 + kNone}, {-1, kDownAt, 0}}},
    {"PosElsewhereAtTop", kShort, {{0, kPosAt, 3}}},
    {"PosElsewhereInMiddle", kShort, {{4, kPosAt, 6}}},
    {"PosElsewhereAtTopLong", kLong, {{0, kPosAt, 7}}},
    {"StrayPointsIn", kShort, {{kStrayRow, kUpAt, 3}, {kStrayRow, kDownAt, 4}}},
    {"StrayPointsInLong", kLong, {{kStrayRow, kUpAt, 3}, {kStrayRow, kDownAt, 4}}},
};

INSTANTIATE_TEST_SUITE_P(Lists, DamagedListTest, ::testing::ValuesIn(kDamagedLists),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lat

#include "viewer/window/snapshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/version.h"
#include "latapi/database_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/name_swapper.h"
#include "tests/support/test_db.h"
#include "tests/viewer/window/desk_form_fixture.h"

namespace lat {
namespace {

std::vector<std::string> Remaining(std::vector<char*>& args) {
  return std::vector<std::string>(args.begin(), args.end());
}

struct Parsed {
  SnapshotRequest request;
  std::vector<std::string> rest;
};

Parsed Parse(std::vector<std::string> words) {
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  Parsed parsed;
  parsed.request = TakeSnapshotRequest(args);
  parsed.rest = Remaining(args);
  return parsed;
}

TEST(SnapshotRequestTest, TakesItsSwitchesOutAndLeavesTheRest) {
  Parsed plain = Parse({"latview", "kunder", "--debug"});
  EXPECT_FALSE(plain.request.wanted);
  EXPECT_EQ(plain.rest, (std::vector<std::string>{"latview", "kunder", "--debug"}));

  Parsed shot = Parse({"latview", "kunder", "--click", "5,19", "--debug", "--snapshot", "o.png",
                       "--click", "20,300"});
  EXPECT_TRUE(shot.request.wanted);
  EXPECT_EQ(shot.request.error, "");
  EXPECT_EQ(shot.request.png, "o.png");
  EXPECT_EQ(shot.request.clicks, (std::vector<PaintBoxClick>{{5, 19}, {20, 300}}));
  EXPECT_EQ(shot.rest, (std::vector<std::string>{"latview", "kunder", "--debug"}));

  // Without a file name the normal start opens its default database.
  EXPECT_EQ(Parse({"latview", "--snapshot", "o.png"}).rest, std::vector<std::string>{"latview"});
}

TEST(SnapshotRequestTest, RefusesMisusedSwitches) {
  const std::vector<std::vector<std::string>> cases = {
      {"latview", "--snapshot"},
      {"latview", "--snapshot", "o.png", "--click"},
      {"latview", "--snapshot", "o.png", "--click", "5"},
      {"latview", "--snapshot", "o.png", "--click", "5,"},
      {"latview", "--snapshot", "o.png", "--click", "a,b"},
      {"latview", "--snapshot", "o.png", "--click", "-1,5"},
      {"latview", "--snapshot", "o.png", "--click", "5,5x"},
      {"latview", "--click", "5,19"},  // a click needs a snapshot to land in
  };
  for (const auto& words : cases) {
    EXPECT_NE(Parse(words).request.error, "") << words.back();
  }
}

// The whole program, as a user or the demo runs it: no display, a real database file.
class SnapshotProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, folder_.File("demo.pdb")));
    testing::BuildTree(db, "Data\n  Anne\n  Berit\n    Barn\n");
  }

  // The exit status; what the program wrote to stdout is in out_, to stderr in err_.
  int RunLatview(const std::string& switches, const std::string& file = "demo.pdb",
                 const std::string& environment = "") {
    const std::string command = "cd " + folder_.path().string() +
                                " && env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY " +
                                environment + " APPDATA=" + folder_.File("appdata") + " " +
                                "timeout 60 " + LATVIEW_PROGRAM + " " + file + " " + switches +
                                " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    std::ifstream in(folder_.File("out.txt"));
    out_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::ifstream err(folder_.File("err.txt"));
    err_.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  testing::TempFolder folder_;
  std::string out_;
  std::string err_;
};

TEST_F(SnapshotProgramTest, WritesThePictureOfTheWindowAfterTheClicks) {
  ASSERT_EQ(RunLatview("--snapshot shot.png --click 200,32"), 0);
  QImage shot(QString::fromStdString(folder_.File("shot.png")));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), QSize(527, 472));
  EXPECT_EQ(shot.pixelColor(500, 6), QColor(128, 128, 128));   // the header row
  EXPECT_EQ(shot.pixelColor(500, 19), QColor(255, 255, 255));  // Anne, no longer selected
  EXPECT_EQ(shot.pixelColor(500, 32), QColor(255, 255, 0));    // Berit, clicked
  EXPECT_EQ(shot.pixelColor(20, 32), QColor(0, 0, 128));       // and her sub-list's disc
}

// A 2x2 block of pixels that are not all alike: an image enlarged from half its size has none.
int FineDetail(const QImage& image, QRect area) {
  int blocks = 0;
  for (int y = area.top(); y < area.bottom(); y += 2) {
    for (int x = area.left(); x < area.right(); x += 2) {
      const QRgb p = image.pixel(x, y);
      if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p ||
          image.pixel(x + 1, y + 1) != p) {
        ++blocks;
      }
    }
  }
  return blocks;
}

// At a display scale of 2 the rows are drawn at that scale, not drawn at 1 and enlarged.
TEST_F(SnapshotProgramTest, AtScaleTwoTheTextIsDrawnAtTwiceTheResolution) {
  ASSERT_EQ(RunLatview("--snapshot one.png --click 200,32"), 0);
  ASSERT_EQ(RunLatview("--snapshot two.png --click 200,32", "demo.pdb", "QT_SCALE_FACTOR=2"), 0);
  const QImage one(QString::fromStdString(folder_.File("one.png")));
  const QImage two(QString::fromStdString(folder_.File("two.png")));
  ASSERT_EQ(two.size(), one.size() * 2);
  for (QPoint at : {QPoint(500, 6), QPoint(500, 19), QPoint(500, 32), QPoint(20, 32)}) {
    EXPECT_EQ(two.pixelColor(at * 2 + QPoint(1, 1)), one.pixelColor(at)) << at.x() << "," << at.y();
  }
  const QRect text(28 * 2, 13 * 2, 200 * 2, 3 * 13 * 2);  // the names of the three rows
  EXPECT_GT(FineDetail(two, text), 50);
  EXPECT_EQ(FineDetail(one.scaled(one.size() * 2), text), 0);  // what enlarging would give
}

TEST_F(SnapshotProgramTest, FailsWhenThePictureCannotBeWritten) {
  EXPECT_EQ(RunLatview("--snapshot no/such/folder/shot.png"), 1);
  EXPECT_EQ(RunLatview("--snapshot shot.png --click 5"), 2);
  // Not through a link to another file, nor into a FIFO that nothing reads (124: timed out).
  std::ofstream(folder_.File("victim")) << "kept\n";
  std::filesystem::create_symlink(folder_.File("victim"), folder_.File("link.png"));
  ASSERT_EQ(mkfifo(folder_.File("fifo.png").c_str(), 0600), 0);
  EXPECT_EQ(RunLatview("--snapshot link.png"), 1);
  EXPECT_EQ(RunLatview("--snapshot fifo.png"), 1);
  std::ifstream victim(folder_.File("victim"));
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(victim), {}) == "kept\n");
  // Never over the database shown, nor the settings file in use.
  std::ifstream database(folder_.File("demo.pdb"), std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(database), {});
  std::ofstream(folder_.File("KORVELLA.INI")) << "[STANDARD]\n";
  EXPECT_EQ(RunLatview("--snapshot ./demo.pdb"), 1);
  EXPECT_EQ(RunLatview("--snapshot KORVELLA.INI"), 1);
  std::ifstream after(folder_.File("demo.pdb"), std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(after), {}) == bytes);
  std::ifstream settings(folder_.File("KORVELLA.INI"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(settings), {}).rfind("[STANDARD]", 0), 0u);
}

// The name is the command line's bytes, checked and written as they are: one that is no UTF-8
// is neither decoded into another name nor refused.
TEST_F(SnapshotProgramTest, TheNameIsWrittenByItsBytes) {
  ASSERT_EQ(RunLatview("--snapshot \"$(printf '\\376.png')\""), 0) << err_;
  std::ifstream in(folder_.File("\xfe.png"), std::ios::binary);
  const std::string png(std::istreambuf_iterator<char>(in), {});
  EXPECT_FALSE(
      QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size())).isNull());
  EXPECT_FALSE(std::filesystem::exists(folder_.File("\xef\xbf\xbd.png")));
}

// A database larger than positions reach is said to be so on stderr: a snapshot never waits
// for someone to answer a box (124: timed out).
TEST_F(SnapshotProgramTest, AMessageGoesToStderrNeverIntoABox) {
  std::filesystem::copy_file(folder_.File("demo.pdb"), folder_.File("big.pdb"));
  std::filesystem::resize_file(folder_.File("big.pdb"), (uintmax_t{1} << 31) + 256);  // a hole
  EXPECT_EQ(RunLatview("--snapshot big.png", "big.pdb"), 0);
  EXPECT_NE(err_.find("Databasen big.pdb er på 2147483904 byte"), std::string::npos) << err_;
  EXPECT_FALSE(QImage(QString::fromStdString(folder_.File("big.png"))).isNull());
}

// The picture shows why; the exit status tells a script.
TEST_F(SnapshotProgramTest, FailsWhenTheDatabaseCannotBeOpened) {
  EXPECT_EQ(RunLatview("--snapshot shot.png", "missing.pdb"), 1);
  EXPECT_FALSE(QImage(QString::fromStdString(folder_.File("shot.png"))).isNull());
  EXPECT_FALSE(std::filesystem::exists(folder_.File("missing.pdb")));
}

// Nobody sees the status line of a snapshot: what the start passed over goes to stderr.
TEST_F(SnapshotProgramTest, SaysOnStderrWhatTheSettingsCouldNotDo) {
  std::ofstream(folder_.File("KORVELLA.INI")) << std::string(2 << 20, '\n');
  EXPECT_EQ(RunLatview("--snapshot shot.png"), 0);
  const std::string said = "latview: innstillingsfilen " +
                           std::filesystem::canonical(folder_.File("KORVELLA.INI")).string() +
                           " kan ikke leses (større enn 1048576 byte) og blir ikke lagret.\n";
  EXPECT_EQ(err_.rfind(said, 0), 0u) << err_;  // Qt may have its say after it
  EXPECT_EQ(err_.find(said, 1), std::string::npos) << err_;
}

TEST_F(SnapshotProgramTest, HelpAndVersionOpenNoDatabase) {
  EXPECT_EQ(RunLatview("", "--help"), 0);
  EXPECT_NE(out_.find("Bruk: latview [FIL]"), std::string::npos) << out_;
  EXPECT_NE(out_.find("--snapshot PNG"), std::string::npos);
  EXPECT_EQ(RunLatview("", "--version"), 0);
  EXPECT_EQ(out_, std::string("latview ") + kVersion + "\n");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("--help.PDB")));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("appdata")));
}

// Another user renaming a link, a FIFO and a regular file over the picture's name while the
// snapshot opens it: the link's file is never written, nothing waits on the FIFO.
class SnapshotRaceTest : public testing::DeskFormFixture {};

TEST_F(SnapshotRaceTest, ANameSwappedMeanwhileIsReplacedNeverWrittenThrough) {
  MakeDatabase("/data/a.pdb", testing::DataList(3));
  Start({"/data/a.pdb"});
  testing::TempFolder folder;
  SnapshotRequest request;
  request.png = folder.File("shot.png");
  testing::NameSwapper swapper(request.png);
  alarm(120);
  int written = 0;
  for (int i = 0; i < 100; ++i) {
    std::string refused;
    written += TakeSnapshot(*form_, request, &refused) ? 1 : 0;
  }
  swapper.Stop();
  alarm(0);
  EXPECT_GT(written, 0);
  EXPECT_EQ(swapper.VictimText(), testing::NameSwapper::kVictimText);
  EXPECT_EQ(swapper.Strangers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace lat

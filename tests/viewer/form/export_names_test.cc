// The folder a database came in may hold a file of the window's export name that is no file to
// write: a link is not written through, a FIFO does not hold the window, and a device is neither
// filled nor removed after its write fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/list_table.h"
#include "latapi/file_system.h"
#include "tests/support/log_capture.h"
#include "tests/support/name_swapper.h"
#include "tests/viewer/form/form_fixture.h"
#include "viewer/form/desk_form.h"

namespace lat {
namespace {

using ::testing::HasSubstr;

class ExportNamesTest : public testing::FormTest {
 protected:
  testing::TempFolder out_;
};

std::string ReadBack(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(ExportNamesTest, ANameThatIsNoRegularFileIsRefusedAndLeftAsItWas) {
  MakeDatabase("/data/a.pdb", testing::DataList(40));
  Start({"/data/a.pdb"});
  const std::filesystem::path folder = out_.path();
  std::ofstream(folder / "victim") << "kept\n";
  std::filesystem::create_symlink(folder / "victim", folder / "link.csv");
  ASSERT_EQ(mkfifo((folder / "fifo.csv").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "folder.csv");
  std::vector<std::pair<std::string, std::string>> cases = {
      {"link.csv", "symbolsk lenke"}, {"fifo.csv", "Er en FIFO"}, {"folder.csv", "Er en mappe"}};
  if (geteuid() == 0 && mknod((folder / "full").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0) {
    cases.push_back({"full", "Er en enhet"});  // as /dev/full: every write fails
  }
  alarm(20);  // a FIFO opened for writing waits for a reader: fail, not hang
  for (const auto& [name, why] : cases) {
    SCOPED_TRACE(name);
    shell_.messages.clear();
    shell_.chosen_files = {Text(out_.File(name))};
    form_->ExportList(ExportFormat::kCsv);
    EXPECT_THAT(shell_.messages, ::testing::ElementsAre(HasSubstr(W(why))));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(folder / name)));
  }
  alarm(0);
  EXPECT_EQ(ReadBack(folder / "victim"), "kept\n");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.csv"));

  shell_.messages.clear();  // a regular file is written over, as the dialog asked
  shell_.chosen_files = {Text(out_.File("victim"))};
  form_->ExportList(ExportFormat::kCsv);
  EXPECT_TRUE(shell_.messages.empty());
  EXPECT_THAT(ReadBack(folder / "victim"), HasSubstr("R40"));
}

// After a link was followed, the database that led there is as much the user's as the one shown.
TEST_F(ExportNamesTest, NeverOverADatabaseALinkWasFollowedFrom) {
  SetFileSystemForTesting(nullptr);  // real files: the export writes through the system
  const Text first = out_.File("t.pdb");
  const Text other = out_.File("other.pdb");
  const std::vector<int32_t> pos = MakeDatabase(first, "Data\n  L\n");
  const std::vector<int32_t> far = MakeDatabase(other, "Data\n  X\n  Y\n");
  MakeLink(first, pos[1], other, far[2]);
  const std::string bytes = ReadBack(first);
  Start({first});
  form_->paintbox1MouseDown(kSecondZone, RowY(1));
  ASSERT_EQ(form_->Database().FileName, other);
  shell_.chosen_files = {first};
  form_->ExportList(ExportFormat::kCsv);
  EXPECT_THAT(shell_.messages, ::testing::ElementsAre(HasSubstr("utfilen er selve databasen")));
  EXPECT_TRUE(ReadBack(first) == bytes);
  form_.reset();
  fs_.Install();
}

// Another user renaming a link, a FIFO and a regular file over the name while the window's
// export opens it: the link's file is never written, the window never waits on the FIFO.
TEST_F(ExportNamesTest, ANameSwappedMeanwhileIsReplacedNeverWrittenThrough) {
  MakeDatabase("/data/a.pdb", testing::DataList(40));
  Start({"/data/a.pdb"});
  const std::filesystem::path name = out_.path() / "out.csv";
  testing::NameSwapper swapper(name);
  alarm(60);
  for (int i = 0; i < 200; ++i) {
    shell_.chosen_files = {Text(name.string())};
    form_->ExportList(ExportFormat::kCsv);
  }
  swapper.Stop();
  alarm(0);
  EXPECT_EQ(swapper.VictimText(), testing::NameSwapper::kVictimText);
  EXPECT_EQ(swapper.Strangers(), std::vector<std::string>{});
}

// A stopped export leaves the file that stood at the name as it was, and nothing beside it.
TEST_F(ExportNamesTest, AStoppedExportKeepsTheEarlierFile) {
  MakeDatabase("/data/a.pdb", testing::DataList(600));
  Start({"/data/a.pdb"});
  const std::filesystem::path name = out_.path() / "a.csv";
  std::ofstream(name, std::ios::binary) << "tidligere\r\n";
  shell_.cancel_after = 1;
  shell_.chosen_files = {Text(name.string())};
  form_->ExportList(ExportFormat::kCsv);
  EXPECT_EQ(shell_.status, W("Eksporten ble avbrutt"));
  EXPECT_EQ(ReadBack(name), "tidligere\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out_.path()), {}), 1);
}

}  // namespace
}  // namespace lat

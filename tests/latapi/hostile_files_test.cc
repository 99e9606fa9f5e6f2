// Real files, links, FIFOs and sockets beside a database, as a folder from someone else may
// hold them: opening never hangs, and never writes what the names lead to.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <filesystem>

#include "latapi/io_errors.h"
#include "tests/latapi/open_fixture.h"

namespace lat {
namespace {

class HostileFilesTest : public OpenFixture {
 protected:
  void SetUp() override {
    OpenFixture::SetUp();
    alarm(20);  // an open that waits on a FIFO ends the test instead of hanging it
    Settings("[LATTISAN-SERVER]\nAutoCreateDatabase=1\nCreateBackup=1\n");
  }
  void TearDown() override {
    alarm(0);
    OpenFixture::TearDown();
  }

  void Link(const std::string& target, const std::string& name) {
    std::filesystem::create_symlink(target, Path(name));
  }
};

TEST_F(HostileFilesTest, ABackupNameThatIsALinkIsReplacedNotWrittenThrough) {
  WriteFile(Path("victim"), "not a database");
  WriteFile(Path("base.pdb"), RootOnly());
  Link(Path("victim"), "base.pdb.backup");
  DatabaseFile db;
  Open(db, Path("base.pdb"));
  EXPECT_TRUE(db.IsOpen());
  EXPECT_EQ(ReadFile(Path("victim")), "not a database");
  EXPECT_FALSE(std::filesystem::is_symlink(Path("base.pdb.backup")));
  EXPECT_EQ(ReadFile(Path("base.pdb.backup")), RootOnly());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 4)
      << "no file left over beside the backup";
}

TEST_F(HostileFilesTest, NamesThatLeadElsewhereAreRefusedWithoutWaitingOrWriting) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(Path("folder"));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = Path("sock");
  ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  WriteFile(Path("zeros"), std::string(4096, '\0'));
  Link(Path("fifo"), "fifo.pdb");
  Link(Path("folder"), "folder.pdb");
  Link("/dev/null", "device.pdb");
  Link(Path("sock"), "socket.pdb");
  Link(Path("elsewhere/new.pdb"), "dangling.pdb");
  Link(Path("zeros"), "zeros.pdb");
  struct Case {
    const char* name;
    int32_t code;  // 0: opened
  } cases[] = {
      {"fifo", kIsFifo},         {"fifo.pdb", kIsFifo},     {"folder.pdb", kIsFolder},
      {"device.pdb", kIsDevice}, {"socket.pdb", kIsSocket}, {"dangling.pdb", 2},
      {"zeros.pdb", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DatabaseFile db;
    Open(db, Path(c.name));
    EXPECT_EQ(db.IsOpen(), c.code == 0);
    EXPECT_EQ(db.LastError, c.code);
    if (c.code != 0) {
      EXPECT_FALSE(std::filesystem::exists(Path(std::string(c.name) + ".backup")));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(Path("elsewhere")));
  EXPECT_EQ(ReadFile(Path("zeros")), std::string(4096, '\0'));
  ::close(sock);
}

}  // namespace
}  // namespace lat

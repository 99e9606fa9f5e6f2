// The engine's files on Windows, as the system answers under it: the system's error numbers as
// the table's codes, the sharing the databases are opened with, and reads through the view.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/wide_text.h"
#include "latapi/file_system.h"
#include "latapi/io_errors.h"
#include "ls_reg/platform.h"
#include "tests/latapi/open_fixture.h"

namespace lat {
namespace {

// A handle of the test's own on a file, opened as another program would.
class Holder {
 public:
  Holder(const Text& name, DWORD share)
      : handle_(CreateFileW(WideText(name).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Holder() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

void SetReadOnly(const Text& name, bool read_only) {
  SetFileAttributesW(WideText(name).c_str(),
                     read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

// A database the system denies this process writing to. The read-only attribute does, unless
// the process may write any file (Wine run by root): then tools/cross-windows names one the
// system itself keeps from change in LAT_DENIED_DATABASE. Empty when there is none.
Text DeniedDatabase(const Text& candidate) {
  SetReadOnly(candidate, true);
  if (!Holder(candidate, FILE_SHARE_READ | FILE_SHARE_WRITE).held()) return candidate;
  SetReadOnly(candidate, false);
  const Text named = EnvironmentValue("LAT_DENIED_DATABASE");
  return !named.empty() && Files().FileExists(named) ? named : Text();
}

using WindowsFileTest = OpenFixture;

TEST_F(WindowsFileTest, TheSystemsErrorNumbersAreTheCodes) {
  FileSystem& fs = Files();
  std::unique_ptr<File> file;
  EXPECT_EQ(fs.OpenExisting(Path("absent.pdb"), AccessMode::kReadOnly, &file), 2);
  EXPECT_EQ(fs.OpenExisting(Path("no\\such.pdb"), AccessMode::kReadOnly, &file), 3);
  // A folder or a device is no database; nothing is made where anything is.
  EXPECT_EQ(fs.OpenExisting(folder_.path().string(), AccessMode::kReadOnly, &file), kIsFolder);
  EXPECT_EQ(fs.OpenExisting(Path("NUL"), AccessMode::kReadOnly, &file), kIsDevice);
  EXPECT_EQ(fs.CreateNew(folder_.path().string(), &file), 80);

  WriteFile(Path("denied.pdb"), RootOnly());
  const Text denied = DeniedDatabase(Path("denied.pdb"));
  if (!denied.empty()) {
    EXPECT_EQ(fs.OpenExisting(denied, AccessMode::kReadWrite, &file), 5);
    EXPECT_EQ(fs.OpenExisting(denied, AccessMode::kReadOnly, &file), 0);
    file.reset();
  }
  SetReadOnly(Path("denied.pdb"), false);

  WriteFile(Path("locked.pdb"), RootOnly());
  // Held by another with no sharing at all: 32, whichever way it is opened.
  {
    Holder other(Path("locked.pdb"), 0);
    ASSERT_TRUE(other.held());
    EXPECT_EQ(fs.OpenExisting(Path("locked.pdb"), AccessMode::kReadOnly, &file), 32);
    EXPECT_EQ(fs.OpenExisting(Path("locked.pdb"), AccessMode::kReadWrite, &file), 32);
  }
  // Held by another that shares reading and writing, as the programs of the family do: both
  // go on using it, and the other cannot exclude this one afterwards.
  Holder sharing(Path("locked.pdb"), FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(sharing.held());
  ASSERT_EQ(fs.OpenExisting(Path("locked.pdb"), AccessMode::kReadWrite, &file), 0);
  EXPECT_FALSE(Holder(Path("locked.pdb"), 0).held());
}

TEST_F(WindowsFileTest, OpenRetriesReadOnlyWhenDeniedAndFailsOnAFileInUse) {
  WriteFile(Path("denied.pdb"), RootOnly());
  Settings("[LATTISAN-SERVER]\r\n");
  WriteFile(Path("base.pdb"), RootOnly());
  Holder other(Path("base.pdb"), 0);
  ASSERT_TRUE(other.held());
  DatabaseFile in_use;
  Open(in_use, Path("base.pdb"));
  EXPECT_FALSE(in_use.IsOpen());
  EXPECT_EQ(in_use.LastError, 32);
  EXPECT_TRUE(Logged("LATAPI: ERROR opening file. System reported error: 32 Sharing violation"));

  const Text denied = DeniedDatabase(Path("denied.pdb"));
  if (denied.empty()) GTEST_SKIP() << "no file the system denies writing to";
  DatabaseFile db;
  Open(db, denied);
  EXPECT_TRUE(db.IsOpen());
  EXPECT_TRUE(ReadOnlyDatabase());
  EXPECT_TRUE(Logged("LATAPI: trying to open database in Read Only Mode"));
  Close(db);
  SetReadOnly(Path("denied.pdb"), false);
}

TEST_F(WindowsFileTest, ReadsThroughTheViewFollowTheFileAsItGrows) {
  FileSystem& fs = Files();
  std::unique_ptr<File> file;
  ASSERT_EQ(fs.CreateNew(Path("grow.pdb"), &file), 0);
  std::string bytes(300000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  int32_t done = 0;
  ASSERT_EQ(file->Write(0, bytes.data(), 200000, &done), 0);

  char buffer[256];
  for (int64_t pos : {int64_t{0}, int64_t{4096}, int64_t{199744}}) {
    ASSERT_EQ(file->Read(pos, buffer, 256, &done), 0);
    EXPECT_EQ(done, 256);
    EXPECT_EQ(std::string(buffer, 256), bytes.substr(pos, 256)) << pos;
  }
  // Past the end: a short read, no error, the rest of the buffer untouched.
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  ASSERT_EQ(file->Read(199900, buffer, 256, &done), 0);
  EXPECT_EQ(done, 100);
  EXPECT_EQ(buffer[100], 'x');
  ASSERT_EQ(file->Read(200000, buffer, 16, &done), 0);
  EXPECT_EQ(done, 0);

  // What is written after the view was made reads back, inside the view and beyond it.
  ASSERT_EQ(file->Write(100, "abcd", 4, &done), 0);
  ASSERT_EQ(file->Write(200000, bytes.data() + 200000, 100000, &done), 0);
  ASSERT_EQ(file->Read(100, buffer, 4, &done), 0);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  ASSERT_EQ(file->Read(299000, buffer, 256, &done), 0);
  EXPECT_EQ(std::string(buffer, 256), bytes.substr(299000, 256));
  int64_t size = 0;
  EXPECT_EQ(file->Size(&size), 0);
  EXPECT_EQ(size, 300000);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(file->Read(0, buffer, 1, &done), ERROR_INVALID_HANDLE);
}

TEST_F(WindowsFileTest, NorwegianNamesReachTheSystemAsTheirLetters) {
  const Text name = folder_.path().string() + W("\\Ødegård.pdb");
  std::unique_ptr<File> file;
  ASSERT_EQ(Files().CreateNew(name, &file), 0);
  file.reset();
  const std::wstring wide = WideText(folder_.path().string()) + L"\\\u00D8deg\u00E5rd.pdb";
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(Files().FileExists(name));
}

}  // namespace
}  // namespace lat

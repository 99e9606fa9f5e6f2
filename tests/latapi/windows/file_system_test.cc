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

// Another process holding a file with no sharing at all (hold_file.exe, beside this program),
// until it is let go.
class OtherProgram {
 public:
  explicit OtherProgram(const Text& name) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE child_in = nullptr;
    HANDLE child_out = nullptr;
    if (!CreatePipe(&child_in, &input_, &inherit, 0)) return;
    if (!CreatePipe(&output_, &child_out, &inherit, 0)) return;
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command = L"\"" + Beside(L"hold_file.exe") + L"\" \"" + WideText(name) + L"\"";
    const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process_);
    CloseHandle(child_in);
    CloseHandle(child_out);
    if (!started) return;
    char said[8] = {};
    DWORD read = 0;
    held_ = ReadFile(output_, said, 4, &read, nullptr) && std::string(said, read) == "held";
  }
  ~OtherProgram() {
    if (input_) CloseHandle(input_);  // its input ends: it lets go and ends
    if (process_.hProcess) {
      WaitForSingleObject(process_.hProcess, 10000);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    if (output_) CloseHandle(output_);
  }
  bool held() const { return held_; }

 private:
  static std::wstring Beside(const std::wstring& name) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring own(path, length);
    return own.substr(0, own.find_last_of(L"\\/") + 1) + name;
  }

  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool held_ = false;
};

void SetReadOnly(const Text& name, bool read_only) {
  SetFileAttributesW(WideText(name).c_str(),
                     read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

// Marks the file read-only: true when the system now denies this process writing to it. Wine
// run by root writes any file, whatever the attribute says; tools/cross-windows runs this
// program once more as a user without that power, with LAT_EXPECT_DENIAL set.
bool DeniesWriting(const Text& name) {
  SetReadOnly(name, true);
  const bool denied = !Holder(name, FILE_SHARE_READ | FILE_SHARE_WRITE).held();
  if (!EnvironmentValue("LAT_EXPECT_DENIAL").empty()) {
    EXPECT_TRUE(denied) << "a read-only file was opened for writing";
  }
  return denied;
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
  if (DeniesWriting(Path("denied.pdb"))) {
    EXPECT_EQ(fs.OpenExisting(Path("denied.pdb"), AccessMode::kReadWrite, &file), 5);
    EXPECT_EQ(fs.OpenExisting(Path("denied.pdb"), AccessMode::kReadOnly, &file), 0);
    file.reset();
  }
  SetReadOnly(Path("denied.pdb"), false);

  WriteFile(Path("locked.pdb"), RootOnly());
  // Held by another program with no sharing at all: 32, whichever way it is opened.
  {
    OtherProgram other(Path("locked.pdb"));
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
  OtherProgram other(Path("base.pdb"));
  ASSERT_TRUE(other.held());
  DatabaseFile in_use;
  Open(in_use, Path("base.pdb"));
  EXPECT_FALSE(in_use.IsOpen());
  EXPECT_EQ(in_use.LastError, 32);
  EXPECT_TRUE(Logged("LATAPI: ERROR opening file. System reported error: 32 Sharing violation"));

  if (!DeniesWriting(Path("denied.pdb"))) {
    SetReadOnly(Path("denied.pdb"), false);
    GTEST_SKIP() << "the system lets this process write";
  }
  DatabaseFile db;
  Open(db, Path("denied.pdb"));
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

  // The identity is the file's: the same through another handle, another after a write.
  FileIdentity before;
  FileIdentity again;
  std::unique_ptr<File> other;
  ASSERT_EQ(fs.OpenExisting(Path("grow.pdb"), AccessMode::kReadOnly, &other), 0);
  ASSERT_TRUE(file->Identity(&before));
  ASSERT_TRUE(other->Identity(&again));
  EXPECT_EQ(before, again);
  EXPECT_EQ(before.size, 300000);
  Sleep(20);
  ASSERT_EQ(file->Write(300000, "x", 1, &done), 0);
  ASSERT_TRUE(other->Identity(&again));
  EXPECT_NE(before, again);
  EXPECT_EQ(again.inode, before.inode);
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

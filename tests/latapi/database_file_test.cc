#include "latapi/database_file.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

#include "common/textfil.h"
#include "latapi/definitions.h"
#include "latapi/options.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_db.h"

namespace lat {
namespace {

using testing::LogCapture;
using testing::MemoryDatabase;
using testing::TempFolder;

class DatabaseFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogForTesting();
    ReadOnlyDatabase() = false;
    // 356 bytes: the root and 100 bytes 0..99.
    std::string bytes = m_.bytes();
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i);
    m_.fs.SetContents(m_.path, bytes);
    buffer_.fill(0xEE);
  }
  void TearDown() override { ReadOnlyDatabase() = false; }

  bool TailUntouched(size_t from) const {
    for (size_t i = from; i < buffer_.size(); ++i) {
      if (buffer_[i] != 0xEE) return false;
    }
    return true;
  }

  MemoryDatabase m_;
  DatabaseFile& db_ = m_.db;
  std::array<uint8_t, 256> buffer_;
};

// A position past the end (a damaged link) is no failure of positioning: nothing is there to
// read, and the read that follows is a short one. Only a position no file can have fails.
TEST_F(DatabaseFileTest, SeekPosAcceptsOnlyPositionsInsideTheFile) {
  struct Case {
    int32_t pos, result, last_error, errors;
  } cases[] = {{0, 0, 0, 0},        {300, 300, 0, 0}, {356, 356, 0, 0},      {357, -1, 0, 0},
               {1 << 30, -1, 0, 0}, {-1, -1, -1, 1},  {INT32_MIN, -1, -1, 1}};
  for (const Case& c : cases) {
    db_.LastError = 0;
    int32_t errors = Log().ErrorCount;
    EXPECT_EQ(db_.SeekPos(c.pos), c.result) << c.pos;
    EXPECT_EQ(db_.LastError, c.last_error) << c.pos;
    EXPECT_EQ(Log().ErrorCount - errors, c.errors) << c.pos;
  }
}

// Five loads of a record past the end, as a link past the end gives them: short reads, neither
// counted nor logged. A write there moves no byte and is one error, logged once.
TEST_F(DatabaseFileTest, TransfersPastTheEndAreShortReadsAndRefusedWrites) {
  LogCapture log;
  const std::string before = m_.bytes();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(db_.Datapointer.Load(0x7FFFFF00), -kPointerRecordSize);
    EXPECT_EQ(db_.LastError, 0);
    EXPECT_EQ(db_.BytesDone, 0);
  }
  EXPECT_EQ(Log().ErrorCount, 0);
  EXPECT_TRUE(log.Lines().empty());

  db_.SeekPos(5000);
  EXPECT_EQ(db_.WriteBytes("xxxxxxxx", 8), -8);
  EXPECT_EQ(db_.LastError, -1);
  EXPECT_EQ(m_.bytes(), before);
  EXPECT_EQ(Log().ErrorCount, 1);
  EXPECT_EQ(log.Lines(), (std::vector<Text>{
                             "LATAPI: ERROR -1  FILENAME:mem.pdb TASK:write file CODE POSITION:9",
                         }));
}

TEST_F(DatabaseFileTest, ShortReadAndReadAtTheEnd) {
  db_.SeekPos(256);
  EXPECT_EQ(db_.ReadBytes(buffer_.data(), 256), -156);
  EXPECT_EQ(db_.LastError, 0);
  EXPECT_EQ(db_.BytesDone, 100);
  EXPECT_EQ(buffer_[99], 99);
  EXPECT_TRUE(TailUntouched(100));

  buffer_.fill(0xEE);
  EXPECT_EQ(db_.ReadBytes(buffer_.data(), 16), -16);  // now at the end
  EXPECT_EQ(db_.BytesDone, 0);
  EXPECT_TRUE(TailUntouched(0));
}

TEST_F(DatabaseFileTest, ConsecutiveTransfersContinueWhereTheLastEnded) {
  db_.SeekPos(256);
  ASSERT_EQ(db_.ReadBytes(buffer_.data(), 10), 0);
  ASSERT_EQ(db_.ReadBytes(buffer_.data(), 10), 0);
  EXPECT_EQ(buffer_[0], 10);

  EXPECT_EQ(db_.AppendPos(), 356);
  std::string a(16, 'a'), b(64, 'b');
  EXPECT_EQ(db_.WriteBytes(a.data(), 16), 0);
  EXPECT_EQ(db_.WriteBytes(b.data(), 64), 0);
  EXPECT_EQ(m_.bytes().substr(356), a + b);
  EXPECT_EQ(db_.BytesDone, 64);
}

TEST_F(DatabaseFileTest, TransferAfterAFailedSeekMovesNoByte) {
  LogCapture log;
  std::string before = m_.bytes();
  db_.SeekPos(300);
  EXPECT_EQ(db_.SeekPos(-5000), -1);
  EXPECT_EQ(db_.ReadBytes(buffer_.data(), 8), -8);
  EXPECT_EQ(db_.BytesDone, 0);
  EXPECT_EQ(db_.LastError, -1);
  EXPECT_TRUE(TailUntouched(0));
  EXPECT_EQ(db_.WriteBytes("xxxxxxxx", 8), -8);
  EXPECT_EQ(db_.WriteBytes("", 0), -1);
  EXPECT_EQ(m_.bytes(), before);
  EXPECT_EQ(Log().ErrorCount, 1);  // the seek: the transfers it stopped are logged, not counted
  EXPECT_EQ(log.Lines(), (std::vector<Text>{
                             "LATAPI: ERROR -1  FILENAME:mem.pdb TASK:read file CODE POSITION:10",
                             "LATAPI: ERROR -1  FILENAME:mem.pdb TASK:write file CODE POSITION:9",
                             "LATAPI: ERROR -1  FILENAME:mem.pdb TASK:write file CODE POSITION:9",
                         }));
  // A new seek makes transfers work again.
  EXPECT_EQ(db_.SeekPos(256), 256);
  EXPECT_EQ(db_.ReadBytes(buffer_.data(), 4), 0);
}

TEST_F(DatabaseFileTest, ReadOnlyDatabaseRefusesWrites) {
  for (bool verbose : {false, true}) {
    LogCapture log(verbose);
    std::string before = m_.bytes();
    ReadOnlyDatabase() = true;
    db_.SeekPos(0);
    db_.ReadBytes(buffer_.data(), 4);
    db_.LastError = 7;  // a refused write leaves both as they are
    EXPECT_EQ(db_.WriteBytes("abcd", 4), -1);
    EXPECT_EQ(db_.AppendPos(), 356);
    EXPECT_EQ(db_.WriteBytes("abcd", 4), -1);
    EXPECT_EQ(db_.BytesDone, 4);
    EXPECT_EQ(db_.LastError, 7);
    EXPECT_EQ(m_.bytes(), before);
    EXPECT_EQ(Log().ErrorCount, 0);
    std::vector<Text> expected;
    if (verbose) expected.assign(2, "LATAPI: write request on a readonly database.");
    EXPECT_EQ(log.Lines(), expected) << verbose;
  }
}

TEST_F(DatabaseFileTest, FailedTransfersAreReportedAndCounted) {
  struct Case {
    bool write;
    int32_t code;
    const char* line;
  } cases[] = {
      {false, 30, "LATAPI: ERROR 30 Lesefeil FILENAME:mem.pdb TASK:read file CODE POSITION:10"},
      {false, 5,
       "LATAPI: ERROR 5 Ikke tilgang til fil/mappe FILENAME:mem.pdb TASK:read file CODE "
       "POSITION:10"},
      {true, 29, "LATAPI: ERROR 29 Skrivefeil FILENAME:mem.pdb TASK:write file CODE POSITION:9"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    m_.fs.FailReads(c.write ? 0 : c.code);
    m_.fs.FailWrites(c.write ? c.code : 0);
    db_.SeekPos(0);
    int32_t result = c.write ? db_.WriteBytes("abcd", 4) : db_.ReadBytes(buffer_.data(), 4);
    EXPECT_EQ(result, -4);
    EXPECT_EQ(db_.LastError, c.code);
    EXPECT_EQ(db_.BytesDone, 0);
    EXPECT_EQ(Log().ErrorCount, 1);
    EXPECT_EQ(log.Lines(), std::vector<Text>{c.line});
  }
}

// When the file's size cannot be read there is no place for a new record: AppendPos reports
// it as a failed read, and an insert writes nothing at all.
TEST_F(DatabaseFileTest, NoSizeNoNewRecord) {
  LogCapture log;
  db_.Datapointer.Init(&db_);
  const std::string before = m_.bytes();
  const int32_t writes = m_.fs.writes();
  m_.fs.FailSize(30);
  EXPECT_EQ(db_.AppendPos(), -1);
  EXPECT_EQ(db_.LastError, 30);
  EXPECT_EQ(Log().ErrorCount, 1);
  EXPECT_EQ(log.Lines(), std::vector<Text>{"LATAPI: ERROR 30 Lesefeil FILENAME:mem.pdb TASK:read "
                                           "file CODE POSITION:10"});
  EXPECT_EQ(db_.Datapointer.NewDown(), -1);
  EXPECT_EQ(db_.Datapointer.Current.Down(), 0);
  EXPECT_EQ(m_.fs.writes(), writes);
  EXPECT_EQ(m_.bytes(), before);
}

TEST_F(DatabaseFileTest, FailuresWithoutTheLogAreNeitherCountedNorWritten) {
  m_.fs.FailReads(30);
  db_.SeekPos(0);
  EXPECT_EQ(db_.ReadBytes(buffer_.data(), 4), -4);
  EXPECT_EQ(db_.LastError, 30);
  EXPECT_EQ(Log().ErrorCount, 0);
}

TEST_F(DatabaseFileTest, ShortWritesAndAFullDisk) {
  LogCapture log;
  m_.fs.ShortWrites(3);  // a silent short write is no error
  db_.AppendPos();
  EXPECT_EQ(db_.WriteBytes("abcdefgh", 8), -5);
  EXPECT_EQ(db_.LastError, 0);
  EXPECT_EQ(db_.BytesDone, 3);
  EXPECT_TRUE(log.Lines().empty());

  m_.fs.ShortWrites(-1);
  m_.fs.DiskFullAfter(6);
  EXPECT_EQ(db_.WriteBytes("abcdefgh", 8), -2);
  EXPECT_EQ(db_.LastError, 39);
  EXPECT_EQ(db_.BytesDone, 6);
  EXPECT_EQ(m_.bytes().substr(356), "abcabcdef");
  EXPECT_EQ(log.Lines(), std::vector<Text>{"LATAPI: ERROR 39 Disk full FILENAME:mem.pdb TASK:write "
                                           "file CODE POSITION:9"});
  EXPECT_EQ(Log().ErrorCount, 1);
}

TEST_F(DatabaseFileTest, WithoutAFileEverythingAnswersMinusOne) {
  LogCapture log(/*verbose=*/true);
  DatabaseFile unopened;
  ReadOnlyDatabase() = true;
  EXPECT_EQ(unopened.SeekPos(0), -1);
  EXPECT_EQ(unopened.ReadBytes(buffer_.data(), 4), -1);
  EXPECT_EQ(unopened.WriteBytes("ab", 2), -1);
  EXPECT_EQ(unopened.AppendPos(), -1);
  EXPECT_EQ(unopened.RecordLimit(), 0);
  EXPECT_EQ(unopened.LastError, 0);
  EXPECT_TRUE(TailUntouched(0));
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(Log().ErrorCount, 0);
}

TEST(MemoryFileSystemTest, InjectedOpenFailures) {
  testing::MemoryFileSystem fs;
  fs.SetContents("a.pdb", "abc");
  fs.SetContents("b.pdb", "abc");
  fs.DenyReadWrite("a.pdb");
  fs.VanishBeforeOpen("b.pdb");
  std::unique_ptr<File> file;
  EXPECT_EQ(fs.OpenExisting("a.pdb", AccessMode::kReadWrite, &file), 5);
  EXPECT_EQ(fs.OpenExisting("a.pdb", AccessMode::kReadOnly, &file), 0);
  int32_t done = 0;
  EXPECT_EQ(file->Write(0, "x", 1, &done), 6);
  EXPECT_EQ(fs.Contents("a.pdb"), "abc");
  EXPECT_TRUE(fs.FileExists("b.pdb"));
  EXPECT_EQ(fs.OpenExisting("b.pdb", AccessMode::kReadOnly, &file), 2);
  EXPECT_FALSE(fs.FileExists("b.pdb"));
}

#ifndef _WIN32  // Windows' own error numbers are the table's codes
TEST(MapOsErrorTest, ErrnoBecomesATableCode) {
  struct Case {
    int error;
    bool writing;
    int32_t code;
  } cases[] = {
      {EACCES, false, 5},  {EPERM, true, 5},          {EROFS, true, 5},        {ENOENT, false, 2},
      {ENOTDIR, false, 3}, {EMFILE, false, 4},        {ENFILE, false, 4},      {EBADF, true, 6},
      {EINVAL, false, 87}, {ENOSPC, true, 39},        {EDQUOT, true, 39},      {EIO, false, 30},
      {EIO, true, 29},     {EAGAIN, false, 32},       {EWOULDBLOCK, true, 32}, {EBUSY, false, 32},
      {ETXTBSY, true, 32}, {ENAMETOOLONG, false, 31}, {ELOOP, true, 31},
  };
  for (const Case& c : cases) EXPECT_EQ(MapOsError(c.error, c.writing), c.code) << c.error;
}
#endif

// The system's own answers: Windows tells a missing folder from a missing file, and calls a
// write through a handle opened for reading a denied access.
#ifdef _WIN32
constexpr int32_t kMissingFolder = 3;
constexpr int32_t kNotOpenForWriting = 5;
#else
constexpr int32_t kMissingFolder = 2;
constexpr int32_t kNotOpenForWriting = 6;
#endif

TEST(RealFileSystemTest, RealFilesThroughTheSeam) {
  TempFolder folder;
  FileSystem& fs = Files();
  Text name = folder.File("real.pdb");
  std::unique_ptr<File> file;
  EXPECT_FALSE(fs.FileExists(name));
  EXPECT_EQ(fs.OpenExisting(name, AccessMode::kReadOnly, &file), 2);
  EXPECT_EQ(fs.OpenExisting(folder.File("no/such.pdb"), AccessMode::kReadWrite, &file),
            kMissingFolder);
  EXPECT_FALSE(fs.FileExists(folder.path().string()));  // a folder is no file

  ASSERT_EQ(fs.CreateNew(name, &file), 0);
  int32_t done = 0;
  EXPECT_EQ(file->Write(4, "abcd", 4, &done), 0);
  EXPECT_EQ(done, 4);
  int64_t size = 0;
  EXPECT_EQ(file->Size(&size), 0);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_TRUE(fs.FileExists(name));

  ASSERT_EQ(fs.OpenExisting(name, AccessMode::kReadOnly, &file), 0);
  char buf[16] = {};
  EXPECT_EQ(file->Read(2, buf, 16, &done), 0);  // the end of the file is no error
  EXPECT_EQ(done, 6);
  EXPECT_EQ(std::string(buf + 2, 4), "abcd");
  EXPECT_EQ(file->Write(0, "x", 1, &done), kNotOpenForWriting);
  EXPECT_EQ(done, 0);
}

// A file of any size that holds a root and nothing else: the bytes past the root read as zeros,
// and every write is counted, never stored.
class SparseFile : public File {
 public:
  explicit SparseFile(int64_t size) : size_(size) {}
  int32_t Read(int64_t pos, void* dst, int32_t n, int32_t* done) override {
    *done = static_cast<int32_t>(std::clamp<int64_t>(size_ - pos, 0, n));
    auto* bytes = static_cast<uint8_t*>(dst);
    const PointerRecord root = RootRecordImage();
    for (int32_t i = 0; i < *done; ++i) {
      bytes[i] = pos + i < kPointerRecordSize ? root.data()[pos + i] : 0;
    }
    return 0;
  }
  int32_t Write(int64_t, const void*, int32_t, int32_t* done) override {
    ++writes;
    *done = 0;
    return 0;
  }
  int32_t Size(int64_t* size) override {
    *size = size_;
    return 0;
  }
  int32_t Close() override { return 0; }

  int32_t writes = 0;

 private:
  int64_t size_;
};

TEST(DatabaseFileLimitTest, NothingIsWrittenPastTheLastPositionAndALargerFileEndsThere) {
  const struct {
    int64_t size;
    int32_t append_pos;
    bool too_large;
  } cases[] = {
      {kMaxFileSize - 256, static_cast<int32_t>(kMaxFileSize - 256), false},
      {kMaxFileSize - 255, static_cast<int32_t>(kMaxFileSize - 255), false},
      {kMaxFileSize, static_cast<int32_t>(kMaxFileSize), false},
      {kMaxFileSize + 1, static_cast<int32_t>(kMaxFileSize), true},
      {int64_t{5} << 31, static_cast<int32_t>(kMaxFileSize), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto owned = std::make_unique<SparseFile>(c.size);
    SparseFile* file = owned.get();
    DatabaseFile db;
    db.Attach(std::move(owned));
    EXPECT_EQ(db.FileSize(), c.size);
    EXPECT_EQ(db.TooLarge(), c.too_large);
    ASSERT_EQ(db.AppendPos(), c.append_pos);
    // A record appended where the file ends: it fits only when its last byte has a position.
    const bool fits = int64_t{c.append_pos} + kPointerRecordSize <= kMaxFileSize;
    const PointerRecord record = RootRecordImage();
    db.WriteBytes(record.data(), kPointerRecordSize);
    EXPECT_EQ(file->writes, fits ? 1 : 0);
    EXPECT_EQ(db.LastError, fits ? 0 : 39);  // as a full disk
    // What lies within the first 2 GiB still reads.
    ASSERT_EQ(db.SeekPos(0), 0);
    PointerRecord root;
    EXPECT_EQ(db.ReadBytes(root.data(), kPointerRecordSize), 0);
    EXPECT_TRUE(root.HasMagic());
  }
}

// Near the end of what positions reach, every builder asks for room before it links anything
// to the new place: what does not fit leaves the file as it was, not a link past its end.
TEST(DatabaseFileLimitTest, ARecordThatDoesNotFitIsNotLinkedTo) {
  auto owned = std::make_unique<SparseFile>(kMaxFileSize - 200);
  SparseFile* file = owned.get();
  DatabaseFile db;
  db.Attach(std::move(owned));
  db.Datapointer.Init(&db);
  ASSERT_EQ(db.Datapointer.Current.Pos(), 0);
  const std::vector<std::pair<const char*, std::function<int32_t()>>> builders = {
      {"NewDown", [&] { return db.Datapointer.NewDown(); }},
      {"NewRight", [&] { return db.Datapointer.NewRight(); }},
      {"SetHeader",
       [&] {
         db.Datapointer.SetHeader("navn");
         return db.Datapointer.Current.HeaderLink() == 0 ? -1 : 0;
       }},
      {"AppendData", [&] { return AppendData(db, 200, std::string(200, 'x').data()); }},
      {"a definition",
       [&] {
         BeginDefinition(db, "Def");
         FieldDefinition field;
         return AddField(db, field) == -1 && EndDefinition(db) == -1 ? -1 : 0;
       }},
  };
  for (const auto& [name, build] : builders) {
    db.LastError = 0;
    EXPECT_EQ(build(), -1) << name;
    EXPECT_EQ(db.LastError, 39) << name;
    EXPECT_EQ(file->writes, 0) << name;
  }
}

}  // namespace
}  // namespace lat

// Reads of a real file served from its shared map, while another DatabaseFile or another
// process changes the file underneath.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/open.h"
#include "latapi/options.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_db.h"

namespace lat {
namespace {

using testing::AddBelow;
using testing::AttachExistingDatabase;
using testing::AttachNewDatabase;
using testing::TempFolder;

class MappedReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogForTesting();
    ReadOnlyDatabase() = false;
    ASSERT_TRUE(AttachNewDatabase(writer_, path_));
    ASSERT_TRUE(AttachExistingDatabase(reader_, path_, AccessMode::kReadOnly));
    ASSERT_EQ(reader_.Datapointer.Load(0), 0);  // the reader's map now exists
    buffer_.fill(0xEE);
  }

  // Appends n bytes of `fill` through the writer; where they start.
  int32_t Append(int32_t n, char fill) {
    const int32_t at = writer_.AppendPos();
    const std::string bytes(static_cast<size_t>(n), fill);
    EXPECT_EQ(writer_.WriteBytes(bytes.data(), n), 0);
    return at;
  }

  int32_t ReadAt(int32_t pos, int32_t n) {
    reader_.SeekPos(pos);
    return reader_.ReadBytes(buffer_.data(), n);
  }

  bool Holds(size_t from, size_t to, uint8_t byte) const {
    for (size_t i = from; i < to; ++i) {
      if (buffer_[i] != byte) return false;
    }
    return true;
  }

  TempFolder folder_;
  Text path_ = folder_.File("shared.pdb");
  DatabaseFile writer_;
  DatabaseFile reader_;
  std::array<uint8_t, 256> buffer_;
};

TEST_F(MappedReadTest, WhatAnotherWriterAppendsOrRewritesIsReadAtOnce) {
  // A record inserted below the root: the root is rewritten in place, the new one appended.
  const int32_t near = AddBelow(writer_, "Ny");
  ASSERT_EQ(reader_.Datapointer.Load(0), 0);
  ASSERT_EQ(reader_.Datapointer.MoveDown(), 0);
  EXPECT_EQ(reader_.Datapointer.Current.Pos(), near);
  EXPECT_EQ(reader_.Datapointer.ReadHeader(), "Ny");

  // Far past what the reader has mapped.
  Append(3 << 20, 'x');
  const int32_t far = AddBelow(writer_, "Langt ute");
  ASSERT_EQ(reader_.Datapointer.Load(near), 0);
  ASSERT_EQ(reader_.Datapointer.MoveDown(), 0);
  EXPECT_EQ(reader_.Datapointer.Current.Pos(), far);
  EXPECT_EQ(reader_.Datapointer.ReadHeader(), "Langt ute");

  // The end of the grown file still gives a short read that leaves the rest of the buffer.
  const int32_t end = writer_.AppendPos();
  EXPECT_EQ(ReadAt(end - 100, 256), -156);
  EXPECT_EQ(reader_.BytesDone, 100);
  EXPECT_EQ(reader_.LastError, 0);
  EXPECT_TRUE(Holds(100, 256, 0xEE));
  buffer_.fill(0xEE);
  EXPECT_EQ(ReadAt(end, 16), -16);
  EXPECT_TRUE(Holds(0, 256, 0xEE));
}

// The reader still trusts the size it saw before the file was cut, so the first read past the
// cut meets a missing page: a short read, not SIGBUS. That read teaches it the new size.
TEST_F(MappedReadTest, AFileCutByAnotherProcessGivesShortReads) {
  Append(64 << 10, 'a');
  ASSERT_EQ(ReadAt(64 << 10, 256), 0);
  ASSERT_EQ(::truncate(path_.c_str(), 1000), 0);

  EXPECT_EQ(ReadAt(40000, 256), -256);
  EXPECT_EQ(reader_.BytesDone, 0);
  EXPECT_EQ(reader_.LastError, 0);

  EXPECT_EQ(reader_.SeekPos(40000), -1);
  buffer_.fill(0xEE);
  EXPECT_EQ(ReadAt(900, 256), -156);
  EXPECT_EQ(reader_.BytesDone, 100);
  EXPECT_TRUE(Holds(0, 100, 'a'));
  EXPECT_TRUE(Holds(100, 256, 0xEE));
  EXPECT_EQ(reader_.RecordLimit(), 1000 / 256);
  EXPECT_EQ(Log().ErrorCount, 0);  // past the end: short reads, no error

  // Grown again, the file is read through a fresh map.
  Append(8 << 10, 'b');
  EXPECT_EQ(ReadAt(1000, 256), 0);
  EXPECT_TRUE(Holds(0, 256, 'b'));
}

// A view keeps the map it was made of while the reader maps the grown file afresh, copies from
// any thread, and shows a cut file as failed copies, never as a fault.
TEST_F(MappedReadTest, AViewKeepsItsMapAndSurvivesACut) {
  const int32_t at = Append(64 << 10, 'a');
  ASSERT_EQ(ReadAt(at, 16), 0);  // the reader knows the size
  const ReadView view = reader_.View();
  ASSERT_TRUE(view.ok());
  ASSERT_EQ(view.size(), at + (64 << 10));
  EXPECT_FALSE(view.Copy(view.size() - 10, buffer_.data(), 11));
  EXPECT_FALSE(view.Copy(-1, buffer_.data(), 1));

  Append(4 << 20, 'b');  // past the reader's map: it maps the file again, the view keeps its own
  ASSERT_EQ(ReadAt(at + (64 << 10) + (2 << 20), 16), 0);
  EXPECT_TRUE(Holds(0, 16, 'b'));
  std::thread other([&] {
    std::array<uint8_t, 256> bytes{};
    EXPECT_TRUE(view.Copy(at + 1000, bytes.data(), 256));
    EXPECT_EQ(bytes[255], 'a');
  });
  other.join();
  EXPECT_FALSE(view.Within(at).Copy(at, buffer_.data(), 1));

  EXPECT_TRUE(view.Copy(0, buffer_.data(), 256));
  EXPECT_TRUE(view.Populate(0, view.size()));
  ASSERT_EQ(::truncate(path_.c_str(), 1000), 0);
  EXPECT_FALSE(view.Populate(0, view.size()));  // the pages cut off: refused, not a fault
  buffer_.fill(0xEE);
  EXPECT_FALSE(view.Copy(40000, buffer_.data(), 256));
  EXPECT_TRUE(Holds(0, 256, 0));
  // A search in the map itself meets the cut as a copy does: zeros, and no fault.
  bool zeros = false;
  EXPECT_FALSE(view.LookAt(
      50000, 256, [&](const uint8_t* bytes) { zeros = bytes[0] == 0 && bytes[255] == 0; }));
  EXPECT_TRUE(zeros);
  // The page that faulted reads as zeros now, and no copy from the view is trusted any more;
  // the reader, which maps the file afresh, still reads what is left.
  EXPECT_FALSE(view.Copy(40000, buffer_.data(), 256));
  EXPECT_FALSE(view.Copy(0, buffer_.data(), 256));
  EXPECT_EQ(ReadAt(0, 256), 0);
  Close(reader_);
  EXPECT_FALSE(view.Copy(0, buffer_.data(), 256));
}

// A view that meets a cut first leaves zeros in the shared map where it met it: the reader
// must not take those for the file's bytes, but read short as if it had met the cut itself.
TEST_F(MappedReadTest, AfterAViewMetACutTheReaderStillReadsShort) {
  Append(64 << 10, 'a');
  ASSERT_EQ(ReadAt(64 << 10, 256), 0);
  const ReadView view = reader_.View();
  ASSERT_EQ(::truncate(path_.c_str(), 1000), 0);
  ASSERT_FALSE(view.Copy(40000, buffer_.data(), 256));

  EXPECT_EQ(ReadAt(40000, 256), -256);
  EXPECT_EQ(reader_.BytesDone, 0);
  EXPECT_EQ(ReadAt(900, 256), -156);
  EXPECT_TRUE(Holds(0, 100, 'a'));
}

// The handler takes only faults of its own copies: any other bus error still ends the program.
TEST_F(MappedReadTest, OtherBusErrorsStillEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::raise(SIGBUS), "");
  EXPECT_DEATH(
      {
        const Text empty = folder_.File("empty");
        const int fd = ::open(empty.c_str(), O_RDWR | O_CREAT, 0600);
        void* map = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
        std::printf("%d\n", *static_cast<volatile const char*>(map));
      },
      "");
}

}  // namespace
}  // namespace lat

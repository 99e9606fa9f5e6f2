#include "latapi/database_file.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "common/textfil.h"
#include "latapi/io_errors.h"
#include "latapi/options.h"

namespace lat {
namespace {

constexpr int32_t kDiskFull = 39;

}  // namespace

DatabaseFile::DatabaseFile() {
  HeaderBuffer.Owner = this;
  AltHeaderBuffer.Owner = this;
}

DatabaseFile::~DatabaseFile() = default;

int32_t DatabaseFile::SeekPos(int32_t p) {
  if (!file_) return -1;
  return SeekTo(p);
}

// Only positions inside the file or at its end are valid: anything else (a damaged link) must
// not let the next transfer touch the file. A position past the end is no failure, though:
// nothing is there, so a read there is a short read and only a write is refused. A position
// no file can have fails, counted here once.
int32_t DatabaseFile::SeekTo(int64_t p) {
  int64_t size = 0;
  if (p < 0 || p > std::numeric_limits<int32_t>::max() || file_->SizeCovering(p, &size) != 0) {
    position_valid_ = false;
    LastError = -1;
    ++Log().ErrorCount;
    return -1;
  }
  position_valid_ = true;
  past_end_ = p > size;
  if (past_end_) return -1;
  position_ = p;
  return static_cast<int32_t>(p);
}

int32_t DatabaseFile::ReadBytes(void* dst, int32_t n) {
  if (!file_ || n < 0) {
    BytesDone = 0;
    return -1;
  }
  int32_t done = 0;
  int32_t code = -1;
  if (position_valid_) code = past_end_ ? 0 : file_->Read(position_, dst, n, &done);
  return Complete(code, done, n, 10, "read file");
}

namespace {
std::atomic<uint64_t> engine_writes{0};
}  // namespace

uint64_t EngineWrites() {
  return engine_writes.load(std::memory_order_relaxed);
}

int32_t DatabaseFile::WriteBytes(const void* src, int32_t n) {
  if (!file_) return -1;
  if (ReadOnlyDatabase() || WritesRefused) {
    if (Log().VerboseLogging) WriteLog("LATAPI: write request on a readonly database.");
    return -1;
  }
  if (n < 0) {
    BytesDone = 0;
    return -1;
  }
  int32_t done = 0;
  int32_t code = -1;
  if (position_valid_ && !past_end_) {
    // Positions are 32-bit: bytes past the last one could never be reached again.
    code = position_ + n <= kMaxFileSize ? file_->Write(position_, src, n, &done) : kDiskFull;
    engine_writes.fetch_add(1, std::memory_order_relaxed);
  }
  return Complete(code, done, n, 9, "write file");
}

int32_t DatabaseFile::Complete(int32_t code, int32_t done, int32_t n, int32_t code_position,
                               std::string_view task) {
  BytesDone = done;
  position_ += done;
  LastError = code;
  if (code == 0) return done - n;
  return Failed(done, n, code_position, task);
}

int32_t DatabaseFile::Failed(int32_t done, int32_t n, int32_t code_position,
                             std::string_view task) {
  if (Log().LogToFile) {
    if (position_valid_) ++Log().ErrorCount;  // else the failed seek counted it
    ReportError(code_position, task);
  }
  // A failed transfer of nothing must still read as a failure.
  return done == n ? -1 : done - n;
}

ReadView DatabaseFile::View() {
  return file_ ? file_->View().Within(kMaxFileSize) : ReadView();
}

int32_t DatabaseFile::AppendPos() {
  if (!file_) return -1;
  int64_t size = 0;
  int32_t code = file_->Size(&size);
  if (code != 0) {
    LastError = code;
    if (Log().LogToFile) {
      ++Log().ErrorCount;
      ReportError(10, "read file");
    }
    return -1;
  }
  return SeekTo(std::min(size, kMaxFileSize));
}

int32_t DatabaseFile::AppendPosFor(int64_t n) {
  const int32_t end = AppendPos();
  if (end < 0 || end + n <= kMaxFileSize) return end;  // a failure is reported by AppendPos
  LastError = kDiskFull;
  if (Log().LogToFile) {
    ++Log().ErrorCount;
    ReportError(9, "write file");
  }
  return -1;
}

int64_t DatabaseFile::FileSize() {
  int64_t size = 0;
  return file_ && file_->Size(&size) == 0 ? size : -1;
}

int32_t DatabaseFile::ReportError(int32_t code_position, std::string_view task) {
  Text line = "LATAPI: ";
  if (LastError != 0) line += "ERROR " + Dec(LastError) + " " + IoErrorTexts(LastError) + " ";
  line += "FILENAME:" + FileName + " TASK:" + Text(task);
  if (LastError != 0) line += " CODE POSITION:" + Dec(code_position);
  WriteLog(line);
  return LastError;
}

void DatabaseFile::Attach(std::unique_ptr<File> file) {
  file_ = std::move(file);
  position_ = 0;
  position_valid_ = file_ != nullptr;
  past_end_ = false;
}

std::unique_ptr<File> DatabaseFile::Detach() {
  position_ = 0;
  position_valid_ = false;
  past_end_ = false;
  return std::move(file_);
}

int32_t DatabaseFile::RecordLimit() {
  int64_t size = 0;
  if (!file_ || file_->Size(&size) != 0) return 0;
  int64_t records = size / kPointerRecordSize;
  return static_cast<int32_t>(std::min<int64_t>(records, std::numeric_limits<int32_t>::max()));
}

}  // namespace lat

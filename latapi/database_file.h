// DatabaseFile: the engine's object for one database. Every byte the engine reads from or
// writes to a database file passes through SeekPos, ReadBytes, WriteBytes and AppendPos.
#ifndef LAT_LATAPI_DATABASE_FILE_H_
#define LAT_LATAPI_DATABASE_FILE_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/text.h"
#include "latapi/datapointer.h"
#include "latapi/definition_buffer.h"
#include "latapi/file_system.h"
#include "latapi/header_buffer.h"
#include "latapi/options.h"
#include "latapi/position_stack.h"

namespace lat {

// The writes every DatabaseFile of the process has handed to its file, counted: whatever keeps
// what it read of a file must not outlive a write of the engine's own, which the file's times
// may not show.
uint64_t EngineWrites();

class DatabaseFile {
 public:
  DatabaseFile();
  ~DatabaseFile();
  DatabaseFile(const DatabaseFile&) = delete;
  DatabaseFile& operator=(const DatabaseFile&) = delete;

  lat::HeaderBuffer HeaderBuffer;
  lat::HeaderBuffer AltHeaderBuffer;
  lat::Datapointer Datapointer;
  Text FileName;
  int32_t LastError = 0;
  int32_t BytesDone = 0;
  lat::PositionStack PositionStack;
  lat::DefinitionBuffer DefinitionBuffer;
  // What the last Open was allowed to do; a followed link keeps a view-only open view-only.
  OpenPolicy Policy = OpenPolicy::kAsSettingsSay;
  // Set by Open for a file that is not to be written whatever the settings say (a followed
  // link, a root without the magic): every WriteBytes is refused as on a read-only database.
  bool WritesRefused = false;

  // p, or -1 when no transfer can start at p: past the end of the file (no error: a read there
  // is a short read of nothing, a write fails with LastError -1) or no position at all (-1,
  // LastError -1 and one error counted; the transfers that follow fail, logged, not counted).
  int32_t SeekPos(int32_t p);
  // BytesDone - n. Bytes of dst past those read keep their contents.
  int32_t ReadBytes(void* dst, int32_t n);
  // BytesDone - n; -1 when refused because the database is read-only or WritesRefused. A write
  // that would reach past kMaxFileSize fails as on a full disk (39), writing nothing.
  int32_t WriteBytes(const void* src, int32_t n);
  // The file size, with the file positioned there; kMaxFileSize for a file larger than that,
  // since no position reaches further.
  int32_t AppendPos();
  // AppendPos when n more bytes fit there; -1, reported and counted as a full disk (39), when
  // they would reach past kMaxFileSize. Asked before anything links to the place, so that a
  // record that cannot be appended leaves no link to it behind.
  int32_t AppendPosFor(int64_t n);
  // The size of the file as the system tells it, larger than kMaxFileSize for a file that is
  // TooLarge; -1 when it cannot be told.
  int64_t FileSize();
  // A file longer than positions reach: only its first kMaxFileSize bytes can be read.
  bool TooLarge() { return FileSize() > kMaxFileSize; }
  // Logs the outcome of the last operation; returns LastError.
  int32_t ReportError(int32_t code_position, std::string_view task);

  // The open file, for the routines that open, create and close a database. While no file is
  // attached every read and move answers -1 and no file is touched.
  bool IsOpen() const { return file_ != nullptr; }
  void Attach(std::unique_ptr<File> file);
  std::unique_ptr<File> Detach();
  File* RawFile() { return file_.get(); }
  // The file's bytes as its map shows them, up to the size last seen and no further than
  // positions reach: for walks that make a great many small reads, on any thread. No view when
  // no file is open or the system does not map it; the engine's own reads are not affected.
  ReadView View();

  // How many pointer records the file could hold (its size / 256): no list or tree walk of an
  // undamaged file takes more steps, so a walk that does has met a cycle. 0 when not open.
  int32_t RecordLimit();

 private:
  int32_t SeekTo(int64_t p);
  // Books a transfer: BytesDone, LastError, the position, and the report of a failure.
  int32_t Complete(int32_t code, int32_t done, int32_t n, int32_t code_position,
                   std::string_view task);
  // The rest of Complete for a failed transfer, kept out of the way of the common case.
  int32_t Failed(int32_t done, int32_t n, int32_t code_position, std::string_view task);

  std::unique_ptr<File> file_;
  int64_t position_ = 0;
  bool position_valid_ = false;
  bool past_end_ = false;  // the last seek went past the end: nothing to read, no write
};

}  // namespace lat

#endif  // LAT_LATAPI_DATABASE_FILE_H_

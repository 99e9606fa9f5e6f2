// The narrow seam between the engine and the operating system. Every call that can fail goes
// through it, so that tests can make reads, writes or opens fail for real. Results are the
// codes of the I/O error table (MapOsError), 0 for success.
#ifndef LAT_LATAPI_FILE_SYSTEM_H_
#define LAT_LATAPI_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>

#include "common/text.h"
#include "latapi/read_view.h"

namespace lat {

enum class AccessMode { kReadOnly, kReadWrite };

// What tells one state of a file from another, as the system keeps it: while none of it has
// changed, neither have the file's contents, except for a write within the clock's resolution
// of the last modification.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;  // since the epoch
  int64_t changed_ns = 0;   // the inode's change time
  bool operator==(const FileIdentity&) const = default;
};

// An open byte file. Transfers are positioned; `done` receives the bytes moved. A read that
// meets the end of the file early is not an error.
class File {
 public:
  virtual ~File() = default;
  virtual int32_t Read(int64_t pos, void* dst, int32_t n, int32_t* done) = 0;
  virtual int32_t Write(int64_t pos, const void* src, int32_t n, int32_t* done) = 0;
  virtual int32_t Size(int64_t* size) = 0;
  // The size for checking a position: the size last seen while `end` lies within it, so that
  // positioning needs no system call per transfer; otherwise Size. A file shortened by another
  // process meanwhile shows as short reads.
  virtual int32_t SizeCovering(int64_t end, int64_t* size) {
    (void)end;
    return Size(size);
  }
  virtual int32_t Close() = 0;
  // A view of the file's bytes up to the size last seen, mapped now if need be; no view (every
  // copy fails) where the system does not map the file.
  virtual ReadView View() { return {}; }
  // The identity of the open file now; false when the system gives none.
  virtual bool Identity(FileIdentity* identity) {
    (void)identity;
    return false;
  }
};

// A name may lead anywhere: to a folder, a FIFO whose open would wait for a writer, a device, a
// link to another file. Nothing here blocks, and nothing writes through a link.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing regular file (through links), keeping its contents. Anything else is
  // refused with kIsFolder, kIsFifo, kIsDevice or kIsSocket, without waiting on it.
  virtual int32_t OpenExisting(const Text& name, AccessMode mode, std::unique_ptr<File>* file) = 0;
  // Creates a new file for reading and writing, only where nothing is, not even a link: 80
  // when the name is taken.
  virtual int32_t CreateNew(const Text& name, std::unique_ptr<File>* file) = 0;
  // True for a regular file of that name (through links).
  virtual bool FileExists(const Text& name) = 0;
  // True when anything is at the name: a file of any kind, a link, a dangling link.
  virtual bool NameTaken(const Text& name) = 0;
  // Moves `from` to `to`, replacing the entry `to` itself (a link there, not its target).
  virtual int32_t Rename(const Text& from, const Text& to) = 0;
  virtual int32_t Remove(const Text& name) = 0;
};

// The file system of the process: the real one unless a test has put another in its place.
FileSystem& Files();
// Replaces the file system until called again with nullptr (the real one).
void SetFileSystemForTesting(FileSystem* fs);

// The operating system's error number as a code of the I/O error table.
int32_t MapOsError(int os_error, bool writing);

// The largest size a database may have: positions are signed 32-bit.
inline constexpr int64_t kMaxFileSize = 2147483647;

}  // namespace lat

#endif  // LAT_LATAPI_FILE_SYSTEM_H_

// The narrow seam between the engine and the operating system. Every call that can fail goes
// through it, so that tests can make reads, writes or opens fail for real. Results are the
// codes of the I/O error table (MapOsError), 0 for success.
#ifndef LAT_LATAPI_FILE_SYSTEM_H_
#define LAT_LATAPI_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>

#include "common/text.h"

namespace lat {

enum class AccessMode { kReadOnly, kReadWrite };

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
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file, keeping its contents.
  virtual int32_t OpenExisting(const Text& name, AccessMode mode, std::unique_ptr<File>* file) = 0;
  // Creates a file for reading and writing, emptying one that exists.
  virtual int32_t Create(const Text& name, std::unique_ptr<File>* file) = 0;
  // True for a file (not a folder) of that name.
  virtual bool FileExists(const Text& name) = 0;
};

// The file system of the process: the real one unless a test has put another in its place.
FileSystem& Files();
// Replaces the file system until called again with nullptr (the real one).
void SetFileSystemForTesting(FileSystem* fs);

// The operating system's error number as a code of the I/O error table.
int32_t MapOsError(int os_error, bool writing);

}  // namespace lat

#endif  // LAT_LATAPI_FILE_SYSTEM_H_

// An in-memory FileSystem for tests, with failures that can be switched on: every read or
// write failing with a code, short writes, a disk that fills up, an existing file that refuses
// read-write access, a file that vanishes between FileExists and OpenExisting, and names that
// lead to something other than a regular file.
#ifndef LAT_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
#define LAT_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "latapi/file_system.h"

namespace lat::testing {

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem() = default;
  ~MemoryFileSystem() override;  // uninstalls itself when installed
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // Puts this file system in place of the real one until destroyed.
  void Install();

  // The files. Handles already open see changes made here.
  bool Has(const Text& name) const { return files_.count(name) != 0; }
  const std::string& Contents(const Text& name) const { return *files_.at(name); }
  std::string& MutableContents(const Text& name) { return *files_.at(name); }
  void SetContents(const Text& name, std::string bytes);

  // Failures; 0 switches one off.
  void FailReads(int32_t code) { read_error_ = code; }
  void FailWrites(int32_t code) { write_error_ = code; }
  void FailSize(int32_t code) { size_error_ = code; }
  // Each write moves at most `bytes` bytes and then returns `code` (0: a silent short write).
  void ShortWrites(int32_t bytes, int32_t code = 0);
  // Writes succeed until `bytes` bytes in all have been written; then fail with 39.
  void DiskFullAfter(int64_t bytes) { disk_left_ = bytes; }
  // OpenExisting of the file for read-write access fails with code; read-only still opens.
  void DenyReadWrite(const Text& name, int32_t code = 5) { denied_[name] = code; }
  // FileExists still says yes, but OpenExisting finds the file gone (code 2).
  void VanishBeforeOpen(const Text& name) { vanishing_.insert(name); }
  // The name leads to what OpenExisting refuses with code: kIsFolder, kIsFifo, kIsDevice,
  // kIsSocket, or 2 for a dangling link. Files of the name are replaced.
  void SetSpecial(const Text& name, int32_t code);
  // A regular file until the next OpenExisting of it, which finds what code says instead.
  void BecomeBeforeOpen(const Text& name, int32_t code) { becoming_[name] = code; }

  // Calls seen, to show that something touched no file.
  int32_t reads() const { return reads_; }
  int32_t writes() const { return writes_; }
  int32_t opens() const { return opens_; }
  // The position of every write attempted, in order.
  const std::vector<int64_t>& write_positions() const { return write_positions_; }

  int32_t OpenExisting(const Text& name, AccessMode mode, std::unique_ptr<File>* file) override;
  int32_t CreateNew(const Text& name, std::unique_ptr<File>* file) override;
  bool FileExists(const Text& name) override;
  bool NameTaken(const Text& name) override;
  int32_t Rename(const Text& from, const Text& to) override;
  int32_t Remove(const Text& name) override;

 private:
  class MemoryFile;

  std::unique_ptr<File> NewFile(std::shared_ptr<std::string> data, bool writable);

  std::map<Text, std::shared_ptr<std::string>> files_;
  std::map<Text, int32_t> denied_;
  std::set<Text> vanishing_;
  std::map<Text, int32_t> special_;
  std::map<Text, int32_t> becoming_;
  int32_t read_error_ = 0;
  int32_t write_error_ = 0;
  int32_t size_error_ = 0;
  int32_t short_write_ = -1;
  int32_t short_write_code_ = 0;
  int64_t disk_left_ = -1;
  int32_t reads_ = 0;
  int32_t writes_ = 0;
  int32_t opens_ = 0;
  std::vector<int64_t> write_positions_;
  bool installed_ = false;
};

}  // namespace lat::testing

#endif  // LAT_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_

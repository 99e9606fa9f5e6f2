#include "tests/support/memory_file_system.h"

#include <algorithm>

namespace lat::testing {

class MemoryFileSystem::MemoryFile : public File {
 public:
  MemoryFile(MemoryFileSystem* fs, std::shared_ptr<std::string> data, bool writable)
      : fs_(fs), data_(std::move(data)), writable_(writable) {}

  int32_t Read(int64_t pos, void* dst, int32_t n, int32_t* done) override {
    *done = 0;
    ++fs_->reads_;
    if (!data_) return 6;
    if (fs_->read_error_ != 0) return fs_->read_error_;
    if (pos < 0 || n < 0) return 87;
    int64_t size = static_cast<int64_t>(data_->size());
    int64_t count = std::clamp<int64_t>(size - pos, 0, n);
    if (count > 0) data_->copy(static_cast<char*>(dst), count, pos);
    *done = static_cast<int32_t>(count);
    return 0;
  }

  int32_t Write(int64_t pos, const void* src, int32_t n, int32_t* done) override {
    *done = 0;
    ++fs_->writes_;
    fs_->write_positions_.push_back(pos);
    if (!data_ || !writable_) return 6;
    if (fs_->write_error_ != 0) return fs_->write_error_;
    if (pos < 0 || n < 0) return 87;
    int64_t count = n;
    int32_t code = 0;
    if (fs_->short_write_ >= 0 && count > fs_->short_write_) {
      count = fs_->short_write_;
      code = fs_->short_write_code_;
    }
    if (fs_->disk_left_ >= 0 && count > fs_->disk_left_) {
      count = fs_->disk_left_;
      code = 39;
    }
    if (fs_->disk_left_ >= 0) fs_->disk_left_ -= count;
    if (data_->size() < static_cast<size_t>(pos + count)) data_->resize(pos + count, '\0');
    data_->replace(pos, count, static_cast<const char*>(src), count);
    *done = static_cast<int32_t>(count);
    return code;
  }

  int32_t Size(int64_t* size) override {
    if (!data_) return 6;
    if (fs_->size_error_ != 0) return fs_->size_error_;
    *size = static_cast<int64_t>(data_->size());
    return 0;
  }

  int32_t Close() override {
    if (!data_) return 6;
    data_.reset();
    return 0;
  }

 private:
  MemoryFileSystem* fs_;
  std::shared_ptr<std::string> data_;
  bool writable_;
};

MemoryFileSystem::~MemoryFileSystem() {
  if (installed_) SetFileSystemForTesting(nullptr);
}

void MemoryFileSystem::Install() {
  SetFileSystemForTesting(this);
  installed_ = true;
}

void MemoryFileSystem::SetContents(const Text& name, std::string bytes) {
  auto it = files_.find(name);
  if (it == files_.end()) {
    files_[name] = std::make_shared<std::string>(std::move(bytes));
  } else {
    *it->second = std::move(bytes);
  }
}

void MemoryFileSystem::ShortWrites(int32_t bytes, int32_t code) {
  short_write_ = bytes;
  short_write_code_ = code;
}

std::unique_ptr<File> MemoryFileSystem::NewFile(std::shared_ptr<std::string> data, bool writable) {
  return std::make_unique<MemoryFile>(this, std::move(data), writable);
}

void MemoryFileSystem::SetSpecial(const Text& name, int32_t code) {
  files_.erase(name);
  special_[name] = code;
}

int32_t MemoryFileSystem::OpenExisting(const Text& name, AccessMode mode,
                                       std::unique_ptr<File>* file) {
  ++opens_;
  if (vanishing_.erase(name) != 0) files_.erase(name);
  if (auto becoming = becoming_.find(name); becoming != becoming_.end()) {
    SetSpecial(name, becoming->second);
    becoming_.erase(becoming);
  }
  if (auto special = special_.find(name); special != special_.end()) return special->second;
  auto it = files_.find(name);
  if (it == files_.end()) return 2;
  bool writable = mode == AccessMode::kReadWrite;
  auto denied = denied_.find(name);
  if (writable && denied != denied_.end()) return denied->second;
  *file = NewFile(it->second, writable);
  return 0;
}

int32_t MemoryFileSystem::CreateNew(const Text& name, std::unique_ptr<File>* file) {
  ++opens_;
  if (NameTaken(name)) return 80;
  auto denied = denied_.find(name);
  if (denied != denied_.end()) return denied->second;
  SetContents(name, {});
  *file = NewFile(files_[name], true);
  return 0;
}

bool MemoryFileSystem::FileExists(const Text& name) {
  return files_.count(name) != 0 || vanishing_.count(name) != 0;
}

bool MemoryFileSystem::NameTaken(const Text& name) {
  return FileExists(name) || special_.count(name) != 0;
}

int32_t MemoryFileSystem::Rename(const Text& from, const Text& to) {
  auto it = files_.find(from);
  if (it == files_.end()) return 2;
  if (special_.count(to) != 0 && special_[to] != 2) return 5;  // a folder or the like in place
  special_.erase(to);
  files_[to] = it->second;
  files_.erase(it);
  return 0;
}

int32_t MemoryFileSystem::Remove(const Text& name) {
  return files_.erase(name) != 0 ? 0 : 2;
}

}  // namespace lat::testing

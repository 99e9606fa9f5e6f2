#include "bench/baseline.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "latapi/records.h"

namespace lat::bench {
namespace {

constexpr int32_t kMaxShown = 256;
constexpr int32_t kMaxBlock = 4096;

// Copies the record at pos when the file holds all of it.
template <typename Image>
bool Copy(const MappedView& view, int32_t pos, Image* image) {
  if (pos < 0 || pos + static_cast<int64_t>(Image::size()) > view.size()) return false;
  std::memcpy(image->data(), view.base() + pos, Image::size());
  return true;
}

// Copies the data block of a shown row, as much of it as a row can show.
uint64_t CopyBlock(const MappedView& view, int32_t link) {
  BlockHeader header;
  if (link <= 0 || !Copy(view, link, &header)) return 0;
  std::array<uint8_t, kMaxBlock> bytes;
  const int64_t length = std::min<int64_t>({header.Length(), kMaxBlock, view.size() - link});
  std::memcpy(bytes.data(), view.base() + link, static_cast<size_t>(length));
  return bytes[static_cast<size_t>(length - 1)];
}

}  // namespace

MappedView::MappedView(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
      base_ = static_cast<const uint8_t*>(map);
      size_ = st.st_size;
    }
  }
  ::close(fd);
}

MappedView::~MappedView() {
  if (base_) ::munmap(const_cast<uint8_t*>(base_), static_cast<size_t>(size_));
}

ListWalk WalkList(const MappedView& view, int32_t first, int32_t target) {
  return WalkAndShow(view, first, target, 0);
}

ListWalk WalkAndShow(const MappedView& view, int32_t first, int32_t target, int32_t shown) {
  shown = std::clamp(shown, 0, kMaxShown);
  std::array<int32_t, kMaxShown> ring{};
  int32_t end = shown;  // once the target is met, the screen ends before this row
  ListWalk walk;
  PointerRecord record;
  const int64_t limit = view.size() / kPointerRecordSize;
  for (int32_t pos = first; pos > 0 && walk.rows < limit && Copy(view, pos, &record);
       pos = record.Down()) {
    if (pos == target) {
      walk.target_row = walk.rows;
      end = std::max(walk.rows + 1, shown);
    }
    if (shown > 0 && (walk.target_row < 0 || walk.rows < end))
      ring[static_cast<size_t>(walk.rows % shown)] = pos;
    walk.checksum += static_cast<uint32_t>(record.Up());
    walk.last = pos;
    ++walk.rows;
  }
  const int32_t rows = std::min(shown, walk.rows);
  for (int32_t k = 0; k < rows; ++k) {
    if (!Copy(view, ring[static_cast<size_t>(k)], &record)) continue;
    walk.checksum += CopyBlock(view, record.DataLink());
  }
  return walk;
}

ListWalk WalkListUp(const MappedView& view, int32_t last) {
  ListWalk walk;
  PointerRecord record;
  const int64_t limit = view.size() / kPointerRecordSize;
  for (int32_t pos = last; pos > 0 && walk.rows < limit && Copy(view, pos, &record);
       pos = record.Up()) {
    walk.checksum += static_cast<uint32_t>(record.Down());
    walk.last = pos;  // the first record, once the walk is over
    ++walk.rows;
  }
  return walk;
}

ListWalk ShowRows(const MappedView& view, int32_t top, int32_t shown) {
  ListWalk walk;
  PointerRecord record;
  for (int32_t pos = top; pos > 0 && walk.rows < shown && Copy(view, pos, &record);
       pos = record.Down()) {
    walk.checksum += CopyBlock(view, record.DataLink());
    walk.last = pos;
    ++walk.rows;
  }
  return walk;
}

ListWalk MapAndWalk(const std::string& path, int32_t first) {
  const MappedView view(path);
  return WalkList(view, first, 0);
}

int32_t ScanNames(const MappedView& view, std::string_view name) {
  PointerRecord record;
  HeaderRecord header;
  if (!Copy(view, 0, &record)) return -1;
  std::vector<int32_t> resume;  // the Down link of each parent whose sub-list is being searched
  const int64_t limit = view.size() / kPointerRecordSize;
  int64_t visits = 0;
  int32_t pos = record.Down();
  while (true) {
    if (pos > 0 && ++visits <= limit && Copy(view, pos, &record)) {
      if (record.HeaderLink() > 0 && Copy(view, record.HeaderLink(), &header) &&
          header.NameView() == name) {
        return pos;
      }
      if (record.Right() > 0) {
        resume.push_back(record.Down());
        pos = record.Right();
        continue;
      }
      pos = record.Down();
      if (pos > 0) continue;
    }
    while (pos <= 0 && !resume.empty()) {
      pos = resume.back();
      resume.pop_back();
    }
    if (pos <= 0 || visits > limit) return -1;
  }
}

ListWalk OpenAndShow(const std::string& path, int32_t shown) {
  const MappedView view(path);
  PointerRecord data;
  if (!view.ok() || !Copy(view, ScanNames(view, "Data"), &data)) return {};
  return WalkAndShow(view, data.Right(), data.Right(), shown);
}

}  // namespace lat::bench

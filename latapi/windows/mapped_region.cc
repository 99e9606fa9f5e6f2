// The read-only maps of the engine's files on Windows. The system keeps a mapped file from being
// cut, so no copy meets a missing page and none needs guarding.
#include "latapi/mapped_region.h"

#include <windows.h>

namespace lat {

bool MappedRegion::Fit(void* handle, int64_t size) {
  Unmap();
  if (size <= 0) return false;
  HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping) return false;
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
  CloseHandle(mapping);  // the view keeps the mapping alive
  if (!view) return false;
  base_ = static_cast<const uint8_t*>(view);
  length_ = size;
  return true;
}

void MappedRegion::Unmap() {
  if (base_ != nullptr) UnmapViewOfFile(base_);
  base_ = nullptr;
  length_ = 0;
}

// Pages come in as the copies touch them.
bool MappedRegion::Populate(int64_t, int64_t) const {
  return false;
}

}  // namespace lat

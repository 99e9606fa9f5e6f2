#include "data/record_scan.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/read_view.h"
#include "latapi/records.h"

namespace lat {
namespace {

// Large enough that the copy and the search run at memory speed, small enough to stay in the
// processor's cache between the two.
constexpr int64_t kChunk = int64_t{1} << 20;

// The first whole magic in [at, end), or null.
const uint8_t* FindMagic(const uint8_t* at, const uint8_t* end) {
#ifdef _WIN32
  static const auto* magic = reinterpret_cast<const uint8_t*>(kStoredMagic);
  static const std::boyer_moore_horspool_searcher searcher(magic, magic + kStoredMagicSize);
  const uint8_t* hit = std::search(at, end, searcher);
  return hit != end ? hit : nullptr;
#else
  return static_cast<const uint8_t*>(
      memmem(at, static_cast<size_t>(end - at), kStoredMagic, kStoredMagicSize));
#endif
}

}  // namespace

bool ReadFileBytes(DatabaseFile& db, int64_t pos, void* dst, int64_t n) {
  const ReadView view = db.View();
  if (view.Copy(pos, dst, n)) return true;
  if (pos < 0 || n < 0 || pos + n > kMaxFileSize) return false;
  return db.SeekPos(static_cast<int32_t>(pos)) >= 0 &&
         db.ReadBytes(dst, static_cast<int32_t>(n)) == 0;
}

std::vector<int32_t> ScanPointerRecords(DatabaseFile& db,
                                        const std::function<bool(int64_t)>& progress) {
  std::vector<int32_t> found;
  const int64_t size = db.AppendPos();
  if (size < kPointerRecordSize) return found;
  const ReadView view = db.View();
  // A chunk and the rest of a record that starts at its last byte.
  std::string buffer(static_cast<size_t>(kChunk + kPointerRecordSize), '\0');
  constexpr int64_t kMagicAt = pointer_offset::kMagic;
  for (int64_t start = 0; start + kPointerRecordSize <= size; start += kChunk) {
    if (progress && !progress(start)) break;
    const int64_t n = std::min<int64_t>(kChunk + kPointerRecordSize - 1, size - start);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(buffer.data());
    if (!view.Copy(start, bytes, n) && !ReadFileBytes(db, start, bytes, n)) break;
    // Records that start in this chunk: their magic lies in [kMagicAt, kChunk + kMagicAt).
    const int64_t last_start = std::min<int64_t>(kChunk, n - kPointerRecordSize + 1);
    const uint8_t* at = bytes + kMagicAt;
    const uint8_t* end = bytes + last_start + kMagicAt - 1 + kStoredMagicSize;
    while (at < end) {
      const uint8_t* hit = FindMagic(at, end);
      if (hit == nullptr) break;
      const uint8_t* record = hit - kMagicAt;
      const int64_t pos = start + (record - bytes);
      if (DecodeFixed32(record) == static_cast<uint32_t>(kPointerRecordSize) &&
          static_cast<int64_t>(static_cast<int32_t>(DecodeFixed32(record + 4))) == pos) {
        found.push_back(static_cast<int32_t>(pos));
      }
      at = hit + 1;
    }
  }
  return found;
}

}  // namespace lat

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

// Large enough that the search runs at memory speed; a chunk that must be copied stays in the
// processor's cache for the search.
constexpr int64_t kChunk = int64_t{1} << 20;

// The first whole magic in [at, end), or null. Its length byte is rare in most data, and a
// search for one byte runs several times faster than one for the text; where it is common (a
// file made to be slow) the rest of the piece goes to the search for the text, which is linear
// whatever the bytes.
const uint8_t* FindMagic(const uint8_t* at, const uint8_t* end) {
  constexpr int kFalseHitsAllowed = 64;
  const auto* magic = reinterpret_cast<const uint8_t*>(kStoredMagic);
  for (int false_hits = 0; end - at >= kStoredMagicSize && false_hits < kFalseHitsAllowed;) {
    const auto* hit = static_cast<const uint8_t*>(
        std::memchr(at, magic[0], static_cast<size_t>(end - at - kStoredMagicSize + 1)));
    if (hit == nullptr) return nullptr;
    if (std::memcmp(hit + 1, magic + 1, kStoredMagicSize - 1) == 0) return hit;
    at = hit + 1;
    ++false_hits;
  }
  if (end - at < kStoredMagicSize) return nullptr;
#ifdef _WIN32
  static const std::boyer_moore_horspool_searcher searcher(magic, magic + kStoredMagicSize);
  const uint8_t* hit = std::search(at, end, searcher);
  return hit != end ? hit : nullptr;
#else
  return static_cast<const uint8_t*>(
      memmem(at, static_cast<size_t>(end - at), kStoredMagic, kStoredMagicSize));
#endif
}

// Adds the records that start in the chunk at `start`: its n bytes are at bytes.
void SearchChunk(const uint8_t* bytes, int64_t start, int64_t n, std::vector<int32_t>* found) {
  constexpr int64_t kMagicAt = pointer_offset::kMagic;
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
      found->push_back(static_cast<int32_t>(pos));
    }
    at = hit + 1;
  }
}

// The scan, the bytes of each chunk searched where the map holds them and copied through read
// (pos, dst, n) where it does not; false when read fails, *found then holding the records
// before it.
bool Scan(const ReadView& view, int64_t size,
          const std::function<bool(int64_t, uint8_t*, int64_t)>& read,
          const std::function<bool(int64_t)>& progress, std::vector<int32_t>* found) {
  if (size < kPointerRecordSize) return true;
  std::string buffer;  // a chunk and the rest of a record that starts at its last byte
  for (int64_t start = 0; start + kPointerRecordSize <= size; start += kChunk) {
    if (progress && !progress(start)) break;
    const int64_t n = std::min<int64_t>(kChunk + kPointerRecordSize - 1, size - start);
    const size_t before = found->size();
    if (view.LookAt(start, n, [&](const uint8_t* bytes) { SearchChunk(bytes, start, n, found); })) {
      continue;
    }
    found->resize(before);  // what a cut map showed
    if (!read) return false;
    buffer.resize(static_cast<size_t>(kChunk + kPointerRecordSize));
    auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
    if (!read(start, bytes, n)) return false;
    SearchChunk(bytes, start, n, found);
  }
  return true;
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
  Scan(
      db.View(), db.AppendPos(),
      [&](int64_t pos, uint8_t* bytes, int64_t n) { return ReadFileBytes(db, pos, bytes, n); },
      progress, &found);
  return found;
}

bool ScanPointerRecordsInView(const ReadView& view, std::vector<int32_t>* found) {
  found->clear();
  return view.ok() && Scan(view, view.size(), {}, {}, found);
}

}  // namespace lat

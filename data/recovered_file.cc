#include "data/recovered_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "data/definition_cache.h"
#include "data/file_check.h"
#include "data/output_stream.h"
#include "data/record_scan.h"
#include "data/recovery.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/file_system.h"
#include "latapi/record_codes.h"

namespace lat {
namespace {

constexpr size_t kBufferSize = size_t{1} << 20;

// The pieces of one record in the new file, in the order they are written.
struct Layout {
  PointerRecord image;  // as found, its header, data and prefix links checked
  int64_t header = 0;   // bytes of each piece; 0 when left out
  int64_t alt_header = 0;
  int64_t prefix = 0;
  int64_t data = 0;

  int64_t size() const { return kPointerRecordSize + header + alt_header + prefix + data; }
};

class Writer {
 public:
  Writer(DatabaseFile& db, const Recovery& recovery, const ByteSink& sink)
      : db_(db),
        records_(recovery.records()),
        sink_(sink),
        size_(db.AppendPos()),
        view_(db.View()) {}

  bool Run(const std::function<bool()>& go_on, std::string* error) {
    if (!Plan(go_on, error)) return false;
    buffer_.reserve(kBufferSize);
    PointerRecord root = RootRecordImage();
    root.SetDown(TopHead());
    Put(root.data(), kPointerRecordSize);
    for (size_t i = 0; i < records_.size() && ok_; ++i) {
      if (go_on && (i & 1023) == 0 && !go_on()) return false;
      if (lost_at_ == i) WriteLostAndFound();
      WriteRecord(i);
    }
    if (lost_at_ == records_.size()) WriteLostAndFound();
    Flush();
    if (!ok_) *error = "kan ikke skrive den nye filen";
    return ok_;
  }

 private:
  static constexpr int32_t kNone = -1;

  // The new position of every record and of the lost and found, and the links between them.
  bool Plan(const std::function<bool()>& go_on, std::string* error) {
    const size_t n = records_.size();
    by_old_.reserve(n);
    for (size_t i = 0; i < n; ++i) by_old_.emplace_back(records_[i].pos, static_cast<int32_t>(i));
    std::sort(by_old_.begin(), by_old_.end());
    new_pos_.assign(n, 0);
    first_child_.assign(n + 2, kNone);
    next_.assign(n, kNone);
    prev_.assign(n, kNone);
    std::vector<int32_t> last_child(n + 2, kNone);
    int64_t at = kPointerRecordSize;
    for (size_t i = 0; i < n; ++i) {
      if (go_on && (i & 1023) == 0 && !go_on()) return false;
      const RecoveredRecord& r = records_[i];
      if (r.parent == RecoveredRecord::kLostAndFound && lost_at_ == kNoLost) {
        lost_at_ = i;
        lost_pos_ = at;
        at += kPointerRecordSize + kHeaderRecordSize;
      }
      const size_t slot = Slot(r.parent);
      if (last_child[slot] == kNone) {
        first_child_[slot] = static_cast<int32_t>(i);
      } else {
        next_[static_cast<size_t>(last_child[slot])] = static_cast<int32_t>(i);
        prev_[i] = last_child[slot];
      }
      last_child[slot] = static_cast<int32_t>(i);
      new_pos_[i] = at;
      at += LayoutOf(i).size();
      if (at > kMaxFileSize) {
        *error = "de gjenfunne postene går ikke inn i en database (over " +
                 std::to_string(kMaxFileSize) + " byte)";
        return false;
      }
    }
    if (lost_at_ == kNoLost && n == 0) {
      lost_at_ = 0;  // a file with nothing found still gets a record, so it is no bare root
      lost_pos_ = at;
    }
    last_top_ = last_child[Slot(RecoveredRecord::kTopLevel)];
    return true;
  }

  size_t Slot(int32_t parent) const {
    if (parent == RecoveredRecord::kTopLevel) return records_.size();
    if (parent == RecoveredRecord::kLostAndFound) return records_.size() + 1;
    return static_cast<size_t>(parent);
  }

  int32_t NewPos(int32_t index) const {
    return index == kNone ? 0 : static_cast<int32_t>(new_pos_[static_cast<size_t>(index)]);
  }
  int32_t LostPos() const { return static_cast<int32_t>(lost_pos_); }
  bool HasLost() const { return lost_at_ != kNoLost; }

  int32_t TopHead() const {
    const int32_t first = first_child_[Slot(RecoveredRecord::kTopLevel)];
    return first != kNone ? NewPos(first) : LostPos();
  }

  // The index of the record at an old position, or kNone.
  int32_t IndexOf(int32_t old) const {
    const auto at = std::lower_bound(by_old_.begin(), by_old_.end(), std::pair(old, INT32_MIN));
    return at != by_old_.end() && at->first == old ? at->second : kNone;
  }

  Layout LayoutOf(size_t i) {
    Layout layout;
    PointerRecord& r = layout.image;
    RecoveredImage(db_, size_, view_, records_[i].pos, &r);
    if (r.HeaderLink() != 0) layout.header = kHeaderRecordSize;
    if (r.AltHeaderLink() != 0) layout.alt_header = kHeaderRecordSize;
    if (r.PrefixLink() != 0) layout.prefix = BlockLength(r.PrefixLink());
    if (r.DataLink() != 0 && r.ContentKind() == kKeyValueKind) {
      layout.data = kHeaderRecordSize;
    } else if (r.DataLink() != 0) {
      if (r.ContentKind() == kDefinitionKind && !SoundDefinitionBlock(r.DataLink())) {
        r.SetDataLink(0);
      } else {
        layout.data = BlockLength(r.DataLink());
      }
    }
    return layout;
  }

  int64_t BlockLength(int32_t link) {
    BlockHeader header;
    ReadFileBytes(db_, link, header.data(), kBlockHeaderSize);
    return header.Length();
  }

  // A definition block whose counts add up and whose parent, if it names one, can be found.
  bool SoundDefinitionBlock(int32_t link) {
    std::optional<Text> parent;
    if (!DefinitionProblems(db_, link, view_, &parent).empty()) return false;
    if (!parent) return true;
    auto known = parents_.find(*parent);
    if (known == parents_.end()) {
      known = parents_.emplace(*parent, FindDefinition(db_, *parent).Length() != 0).first;
    }
    return known->second;
  }

  // The new DefinitionLink of a record: the definition's new position when it is among the
  // records and loads, else 0.
  int32_t DefinitionLinkOf(const PointerRecord& r) {
    const int32_t link = r.DefinitionLink();
    if (link <= 0) return 0;
    const int32_t target = IndexOf(link);
    if (target == kNone) return 0;
    auto known = loads_.find(link);
    if (known == loads_.end()) {
      bool loads = false;
      const Layout definition = LayoutOf(static_cast<size_t>(target));
      const PointerRecord& d = definition.image;
      if ((d.ContentKind() & kDefinitionKindBit) == 0 || d.DataLink() != 0) {
        db_.Datapointer.Current = r;
        loads = definitions_.Select(db_);
      }
      known = loads_.emplace(link, loads).first;
    }
    return known->second ? NewPos(target) : 0;
  }

  void WriteRecord(size_t i) {
    Layout layout = LayoutOf(i);
    const RecoveredRecord& rec = records_[i];
    PointerRecord out = layout.image;
    const PointerRecord& old = layout.image;
    const int32_t pos = NewPos(static_cast<int32_t>(i));
    const int32_t prev = prev_[i];
    const int32_t next = next_[i];
    out.SetLength(kPointerRecordSize);
    out.SetPos(pos);
    out.SetUp(NewPos(prev));
    int32_t down = NewPos(next);
    if (next == kNone && rec.parent == RecoveredRecord::kTopLevel && HasLost()) down = LostPos();
    out.SetDown(down);
    int32_t left = 0;
    if (prev == kNone && rec.parent >= 0) left = NewPos(rec.parent);
    if (prev == kNone && rec.parent == RecoveredRecord::kLostAndFound) left = LostPos();
    out.SetLeft(left);
    out.SetRight(NewPos(first_child_[i]));
    out.SetDefinitionLink(DefinitionLinkOf(old));
    const int32_t source = old.SourceLink() != 0 ? IndexOf(old.SourceLink()) : kNone;
    EncodeFixed32(out.data() + pointer_offset::kSourceLink,
                  static_cast<uint32_t>(source == kNone ? 0 : NewPos(source)));
    int64_t at = int64_t{pos} + kPointerRecordSize;
    auto place = [&](int64_t length) {
      const auto here = static_cast<int32_t>(at);
      at += length;
      return length != 0 ? here : 0;
    };
    out.SetHeaderLink(place(layout.header));
    out.SetAltHeaderLink(place(layout.alt_header));
    out.SetPrefixLink(place(layout.prefix));
    out.SetDataLink(place(layout.data));
    out.SetMagic();
    Put(out.data(), kPointerRecordSize);
    if (layout.header != 0) CopyHeader(old.HeaderLink(), pos);
    if (layout.alt_header != 0) CopyHeader(old.AltHeaderLink(), pos);
    if (layout.prefix != 0) Copy(old.PrefixLink(), layout.prefix);
    if (layout.data != 0 && old.ContentKind() == kKeyValueKind) {
      CopyHeader(old.DataLink(), pos);
    } else if (layout.data != 0) {
      Copy(old.DataLink(), layout.data);
    }
  }

  void WriteLostAndFound() {
    PointerRecord r;
    r.SetLength(kPointerRecordSize);
    r.SetPos(LostPos());
    r.SetUp(NewPos(last_top_));
    r.SetRight(NewPos(first_child_[Slot(RecoveredRecord::kLostAndFound)]));
    r.SetContentKind(kHeaderKind);
    r.SetHeaderLink(LostPos() + kPointerRecordSize);
    r.SetMagic();
    Put(r.data(), kPointerRecordSize);
    HeaderRecord header;
    header.SetLength(kHeaderRecordSize);
    header.SetOwnerPos(LostPos());
    header.SetName(kLostAndFoundName);
    Put(header.data(), kHeaderRecordSize);
  }

  void CopyHeader(int32_t link, int32_t owner) {
    HeaderRecord header;
    ReadFileBytes(db_, link, header.data(), kHeaderRecordSize);
    header.SetOwnerPos(owner);
    Put(header.data(), kHeaderRecordSize);
  }

  void Copy(int32_t link, int64_t length) {
    for (int64_t done = 0; done < length && ok_;) {
      if (buffer_.size() == kBufferSize) Flush();
      const int64_t n = std::min<int64_t>(length - done, int64_t(kBufferSize - buffer_.size()));
      const size_t old = buffer_.size();
      buffer_.resize(old + static_cast<size_t>(n));
      if (!ReadFileBytes(db_, link + done, buffer_.data() + old, n)) ok_ = false;
      done += n;
    }
  }

  void Put(const void* bytes, size_t n) {
    if (buffer_.size() + n > kBufferSize) Flush();
    const auto* b = static_cast<const uint8_t*>(bytes);
    buffer_.insert(buffer_.end(), b, b + n);
  }

  void Flush() {
    if (ok_ && !buffer_.empty() && !sink_(buffer_.data(), buffer_.size())) ok_ = false;
    buffer_.clear();
  }

  static constexpr size_t kNoLost = SIZE_MAX;

  DatabaseFile& db_;
  const std::vector<RecoveredRecord>& records_;
  const ByteSink& sink_;
  int64_t size_;
  ReadView view_;
  std::vector<std::pair<int32_t, int32_t>> by_old_;  // (old position, index), sorted
  std::vector<int64_t> new_pos_;
  std::vector<int32_t> first_child_;  // by slot: each record, the top level, the lost and found
  std::vector<int32_t> next_;
  std::vector<int32_t> prev_;
  int32_t last_top_ = kNone;
  size_t lost_at_ = kNoLost;  // the index before which the lost and found is written
  int64_t lost_pos_ = 0;
  std::unordered_map<Text, bool> parents_;
  std::unordered_map<int32_t, bool> loads_;
  DefinitionCache definitions_;
  std::vector<uint8_t> buffer_;
  bool ok_ = true;
};

}  // namespace

bool WriteRecoveredFile(DatabaseFile& db, const Recovery& recovery, const ByteSink& sink,
                        const std::function<bool()>& go_on, std::string* error) {
  return Writer(db, recovery, sink).Run(go_on, error);
}

bool WriteRecoveredFile(DatabaseFile& db, const Recovery& recovery, int fd,
                        const std::function<bool()>& go_on, std::string* error) {
  DescriptorOutput output(fd);
  bool written = WriteRecoveredFile(
      db, recovery,
      [&](const void* bytes, size_t n) {
        const auto size = static_cast<std::streamsize>(n);
        return output.sputn(static_cast<const char*>(bytes), size) == size;
      },
      go_on, error);
  if (output.pubsync() != 0 || output.error() != 0) {
    *error = WriteFailureText(output.error());
    written = false;
  }
  return written;
}

}  // namespace lat

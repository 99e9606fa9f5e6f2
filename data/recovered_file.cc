#include "data/recovered_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/file_check.h"
#include "data/output_stream.h"
#include "data/record_scan.h"
#include "data/recovery.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/file_system.h"
#include "latapi/open.h"
#include "latapi/record_codes.h"

namespace lat {
namespace {

constexpr size_t kBufferSize = size_t{1} << 20;
constexpr int32_t kWriteRefused = 5;  // the planned file is only read

// The pieces of one record in the new file, in the order they are written.
struct Layout {
  PointerRecord image;  // as found, its header, data and prefix links checked
  int64_t header = 0;   // bytes of each piece; 0 when left out
  int64_t alt_header = 0;
  int64_t prefix = 0;
  int64_t data = 0;
  bool mended = false;  // a definition block written with the Length its fields need

  int64_t size() const { return kPointerRecordSize + header + alt_header + prefix + data; }
};

// The bytes of one record of the new file: those made here (the pointer record and the header
// records) and the blocks copied from the old file as they stand.
struct Image {
  struct Piece {
    int64_t length = 0;
    int64_t from = -1;  // the old position copied from; -1: made, at `made` in Image::made
    size_t made = 0;
  };
  int64_t pos = 0;  // in the new file
  int64_t size = 0;
  std::string made;
  std::vector<Piece> pieces;

  void Make(const void* bytes, size_t n) {
    pieces.push_back({static_cast<int64_t>(n), -1, made.size()});
    made.append(static_cast<const char*>(bytes), n);
    size += static_cast<int64_t>(n);
  }
  void CopyOf(int64_t from, int64_t length) {
    pieces.push_back({length, from, 0});
    size += length;
  }
};

class Writer;

// The new file as it will be, made on demand from the plan, for the engine to read before it is
// written: a definition is taken over only where the new file loads it as the old one does.
class PlannedFile : public File {
 public:
  explicit PlannedFile(Writer& writer) : writer_(writer) {}
  int32_t Read(int64_t pos, void* dst, int32_t n, int32_t* done) override;
  int32_t Write(int64_t, const void*, int32_t, int32_t* done) override {
    *done = 0;
    return kWriteRefused;
  }
  int32_t Size(int64_t* size) override;
  int32_t Close() override { return 0; }

 private:
  Writer& writer_;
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
    FindDefinitionTargets();
    if (!Plan(go_on, error)) return false;
    OpenAttached(planned_, std::make_unique<PlannedFile>(*this), "planned.pdb");
    buffer_.reserve(kBufferSize);
    Image image;
    Write(Compose(kRoot, &image));
    for (size_t i = 0; i < records_.size() && ok_; ++i) {
      if (go_on && (i & 1023) == 0 && !go_on()) return false;
      if (lost_at_ == i) Write(Compose(kLost, &image));
      Write(Compose(static_cast<int32_t>(i), &image));
    }
    if (lost_at_ == records_.size()) Write(Compose(kLost, &image));
    Flush();
    if (!ok_) *error = "kan ikke skrive den nye filen";
    return ok_;
  }

  int64_t PlannedSize() const { return planned_size_; }

  // The image of the new file's record that holds pos; nullptr past the end.
  const Image* ImageAt(int64_t pos) {
    if (pos < 0 || pos >= planned_size_) return nullptr;
    if (cached_.size != 0 && pos >= cached_.pos && pos < cached_.pos + cached_.size) {
      return &cached_;
    }
    int32_t index = kRoot;
    const auto after = std::upper_bound(new_pos_.begin(), new_pos_.end(), pos);
    if (after != new_pos_.begin()) index = static_cast<int32_t>(after - new_pos_.begin()) - 1;
    const int64_t start = index == kRoot ? 0 : new_pos_[static_cast<size_t>(index)];
    if (HasLost() && lost_pos_ <= pos && lost_pos_ > start) index = kLost;
    Compose(index, &cached_, false);
    return pos < cached_.pos + cached_.size ? &cached_ : nullptr;
  }

  // The old file's bytes, as the copies take them.
  bool ReadOld(int64_t pos, void* dst, int64_t n) { return ReadFileBytes(db_, pos, dst, n); }

 private:
  static constexpr int32_t kNone = -1;
  static constexpr int32_t kRoot = -2;  // Compose's index of the root
  static constexpr int32_t kLost = -3;  // and of the lost and found's record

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
      at += kPointerRecordSize + kHeaderRecordSize;
    }
    planned_size_ = at;
    last_top_ = last_child[Slot(RecoveredRecord::kTopLevel)];
    return true;
  }

  // The records some DefinitionLink names, by their old positions.
  void FindDefinitionTargets() {
    for (const RecoveredRecord& r : records_) {
      uint8_t stored[4] = {};
      if (!ReadFileBytes(db_, int64_t{r.pos} + pointer_offset::kDefinitionLink, stored, 4))
        continue;
      if (const auto link = static_cast<int32_t>(DecodeFixed32(stored)); link > 0) {
        definition_targets_.insert(link);
      }
    }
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
    if (r.ContentKind() == kDefinitionKind ||
        (r.DataLink() == 0 && definition_targets_.count(records_[i].pos) != 0)) {
      PlaceDefinition(i, &layout);
    } else if (r.DataLink() != 0 && r.ContentKind() == kKeyValueKind) {
      layout.data = kHeaderRecordSize;
    } else if (r.DataLink() != 0) {
      layout.data = BlockLength(r.DataLink());
    }
    return layout;
  }

  // A definition's block in the new file: as it stands, or with the Length its fields need when
  // that is all it is wrong about (the engine reads a definition's fields whatever its Length,
  // so the old file shows them); none when its fields do not add up or lie past the end. One
  // whose parent is lost keeps its block, so that its records keep their values: check names it
  // again. Also for a record of another kind that a DefinitionLink names and whose block would
  // be left out: the engine reads it as a definition all the same.
  void PlaceDefinition(size_t i, Layout* layout) {
    PointerRecord& r = layout->image;
    uint8_t stored[4] = {};
    ReadFileBytes(db_, int64_t{records_[i].pos} + pointer_offset::kDataLink, stored, 4);
    const auto link = static_cast<int32_t>(DecodeFixed32(stored));
    r.SetDataLink(0);
    if (link <= 0) return;
    std::optional<Text> parent;
    const int64_t length = MendedDefinitionLength(db_, link, size_, view_, &parent);
    if (length == 0) return;
    r.SetDataLink(link);
    layout->data = length;
    layout->mended = length != BlockLength(link);
  }

  int64_t BlockLength(int32_t link) {
    BlockHeader header;
    ReadFileBytes(db_, link, header.data(), kBlockHeaderSize);
    return header.Length();
  }

  // What the engine loads as the definition of the cursor's record, to compare.
  static bool LoadedDefinition(DatabaseFile& db, DefinitionBuffer* loaded) {
    LoadDefinitionOfCurrent(db);
    *loaded = db.DefinitionBuffer;
    return loaded->DefinitionsLoaded;
  }

  static bool SameDefinition(const DefinitionBuffer& a, const DefinitionBuffer& b) {
    if (a.Fields.size() != b.Fields.size() || a.OwnFieldCount != b.OwnFieldCount ||
        a.InheritedFieldCount != b.InheritedFieldCount || a.DefinitionName != b.DefinitionName ||
        a.Sources.size() != b.Sources.size()) {
      return false;
    }
    for (size_t k = 0; k < a.Fields.size(); ++k) {
      if (!std::equal(a.Fields[k].data(), a.Fields[k].data() + kFieldDefinitionSize,
                      b.Fields[k].data())) {
        return false;
      }
    }
    for (size_t k = 0; k < a.Sources.size(); ++k) {
      if (a.Sources[k].First != b.Sources[k].First || a.Sources[k].Name != b.Sources[k].Name) {
        return false;
      }
    }
    return true;
  }

  // The new DefinitionLink of a record: the definition's new position when the new file loads
  // there the definition the old file loads for it (the same fields from the same chain), else
  // 0. A definition is found by name along the tree, and the new tree is not the old one.
  int32_t DefinitionLinkOf(const PointerRecord& r, bool compare) {
    const int32_t link = r.DefinitionLink();
    if (link <= 0) return 0;
    const int32_t target = IndexOf(link);
    if (target == kNone) return 0;
    if (!compare) return NewPos(target);  // what the planned file shows
    auto known = same_.find(link);
    if (known == same_.end()) {
      DefinitionBuffer old_one, new_one;
      db_.Datapointer.Current = r;
      bool same = LoadedDefinition(db_, &old_one);
      if (same) {
        PointerRecord probe = r;
        probe.SetDefinitionLink(NewPos(target));
        planned_.Datapointer.Current = probe;
        same = LoadedDefinition(planned_, &new_one) && SameDefinition(old_one, new_one);
      }
      known = same_.emplace(link, same).first;
    }
    return known->second ? NewPos(target) : 0;
  }

  // The bytes of record index (or of the root or the lost and found's record) in the new file;
  // its DefinitionLink as written only when compare, else as the planned file shows it.
  const Image& Compose(int32_t index, Image* image, bool compare = true) {
    *image = Image();
    if (index == kRoot) {
      PointerRecord root = RootRecordImage();
      root.SetDown(TopHead());
      image->Make(root.data(), kPointerRecordSize);
    } else if (index == kLost) {
      ComposeLostAndFound(image);
    } else {
      ComposeRecord(static_cast<size_t>(index), image, compare);
    }
    return *image;
  }

  void ComposeRecord(size_t i, Image* image, bool compare) {
    const Layout layout = LayoutOf(i);
    const RecoveredRecord& rec = records_[i];
    PointerRecord out = layout.image;
    const PointerRecord& old = layout.image;
    const int32_t pos = NewPos(static_cast<int32_t>(i));
    const int32_t prev = prev_[i];
    const int32_t next = next_[i];
    image->pos = pos;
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
    out.SetDefinitionLink(DefinitionLinkOf(old, compare));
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
    image->Make(out.data(), kPointerRecordSize);
    if (layout.header != 0) MakeHeader(old.HeaderLink(), pos, image);
    if (layout.alt_header != 0) MakeHeader(old.AltHeaderLink(), pos, image);
    if (layout.prefix != 0) image->CopyOf(old.PrefixLink(), layout.prefix);
    if (layout.data != 0 && old.ContentKind() == kKeyValueKind) {
      MakeHeader(old.DataLink(), pos, image);
    } else if (layout.mended) {
      DefinitionHeader header;
      ReadFileBytes(db_, old.DataLink(), header.data(), kBlockHeaderSize);
      header.SetLength(static_cast<uint32_t>(layout.data));
      image->Make(header.data(), kBlockHeaderSize);
      image->CopyOf(int64_t{old.DataLink()} + kBlockHeaderSize, layout.data - kBlockHeaderSize);
    } else if (layout.data != 0) {
      image->CopyOf(old.DataLink(), layout.data);
    }
  }

  void ComposeLostAndFound(Image* image) {
    image->pos = LostPos();
    PointerRecord r;
    r.SetLength(kPointerRecordSize);
    r.SetPos(LostPos());
    r.SetUp(NewPos(last_top_));
    r.SetRight(NewPos(first_child_[Slot(RecoveredRecord::kLostAndFound)]));
    r.SetContentKind(kHeaderKind);
    r.SetHeaderLink(LostPos() + kPointerRecordSize);
    r.SetMagic();
    image->Make(r.data(), kPointerRecordSize);
    HeaderRecord header;
    header.SetLength(kHeaderRecordSize);
    header.SetOwnerPos(LostPos());
    header.SetName(kLostAndFoundName);
    image->Make(header.data(), kHeaderRecordSize);
  }

  void MakeHeader(int32_t link, int32_t owner, Image* image) {
    HeaderRecord header;
    ReadFileBytes(db_, link, header.data(), kHeaderRecordSize);
    header.SetOwnerPos(owner);
    image->Make(header.data(), kHeaderRecordSize);
  }

  void Write(const Image& image) {
    for (const Image::Piece& piece : image.pieces) {
      if (piece.from < 0) {
        Put(image.made.data() + piece.made, static_cast<size_t>(piece.length));
      } else {
        Copy(piece.from, piece.length);
      }
    }
  }

  void Copy(int64_t link, int64_t length) {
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
  int64_t planned_size_ = 0;
  DatabaseFile planned_;  // the new file as PlannedFile shows it
  Image cached_;          // the image PlannedFile read last
  std::unordered_set<int32_t> definition_targets_;
  std::unordered_map<int32_t, bool> same_;
  std::vector<uint8_t> buffer_;
  bool ok_ = true;
};

int32_t PlannedFile::Read(int64_t pos, void* dst, int32_t n, int32_t* done) {
  *done = 0;
  auto* out = static_cast<uint8_t*>(dst);
  while (*done < n) {
    const int64_t at = pos + *done;
    const Image* image = writer_.ImageAt(at);
    if (image == nullptr) return 0;  // the end of the file: a short read
    int64_t offset = at - image->pos;
    for (const Image::Piece& piece : image->pieces) {
      if (offset >= piece.length) {
        offset -= piece.length;
        continue;
      }
      const int64_t m = std::min<int64_t>(piece.length - offset, n - *done);
      if (piece.from < 0) {
        std::copy_n(image->made.data() + piece.made + offset, m, out + *done);
      } else if (!writer_.ReadOld(piece.from + offset, out + *done, m)) {
        return 0;
      }
      *done += static_cast<int32_t>(m);
      offset = -1;
      break;
    }
    if (offset >= 0) return 0;  // no piece holds it
  }
  return 0;
}

int32_t PlannedFile::Size(int64_t* size) {
  *size = writer_.PlannedSize();
  return 0;
}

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

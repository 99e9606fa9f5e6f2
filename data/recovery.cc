#include "data/recovery.h"

#include <algorithm>
#include <utility>

#include "data/record_scan.h"
#include "data/tree_walk.h"
#include "latapi/database_file.h"
#include "latapi/read_view.h"
#include "latapi/record_codes.h"

namespace lat {

struct Recovery::Node {
  int32_t pos = 0;
  int32_t up = 0;
  int32_t down = 0;
  int32_t left = 0;
  int32_t right = 0;
  bool reached = false;
  ListPlace place;  // of a reached record, as the walk tells it
};

namespace {

constexpr int32_t kNone = -1;

}  // namespace

// Nodes, pieces and lists by index. A list is a chain of its members (first_, last_, next_):
// one for each node, and the top level's and the lost and found's after them.
class Recovery::Builder {
 public:
  Builder(std::vector<Node> nodes, std::vector<int32_t> walk_order)
      : nodes_(std::move(nodes)), walk_order_(std::move(walk_order)) {
    const size_t lists = nodes_.size() + 2;
    first_.assign(lists, kNone);
    last_.assign(lists, kNone);
    next_.assign(nodes_.size(), kNone);
    piece_of_.assign(nodes_.size(), kNone);
    list_of_.assign(nodes_.size(), kNone);
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (nodes_[i].right != 0) rights_.emplace_back(nodes_[i].right, static_cast<int32_t>(i));
    }
    std::sort(rights_.begin(), rights_.end());
  }

  void Build(std::vector<RecoveredRecord>* out, std::vector<std::string>* unplaced) {
    for (const int32_t i : walk_order_) {
      const int32_t parent = N(i).place.parent;
      list_of_[static_cast<size_t>(i)] = parent == 0 ? Top() : Find(parent);
      Append(list_of_[static_cast<size_t>(i)], i);
    }
    top_reached_ = first_[static_cast<size_t>(Top())] != kNone;
    MakePieces();
    JoinPieces();
    PlaceGroups(unplaced);
    Emit(out);
  }

 private:
  struct Piece {
    int32_t head = kNone;
    int32_t tail = kNone;
    int32_t size = 0;
    int32_t after = kNone;     // the piece it follows in its list
    int32_t follower = kNone;  // the piece that follows it
    int32_t reached = kNone;   // the reached record it follows, the last of its list
    int32_t list = kNone;      // of its group's first piece: a node, Top() or Lost()
    bool ring = false;         // its records link round in a ring
  };

  int32_t Top() const { return static_cast<int32_t>(nodes_.size()); }
  int32_t Lost() const { return Top() + 1; }
  const Node& N(int32_t i) const { return nodes_[static_cast<size_t>(i)]; }
  Piece& P(int32_t p) { return pieces_[static_cast<size_t>(p)]; }

  int32_t Find(int32_t pos) const {
    const auto at = std::lower_bound(nodes_.begin(), nodes_.end(), pos,
                                     [](const Node& n, int32_t p) { return n.pos < p; });
    return at != nodes_.end() && at->pos == pos ? static_cast<int32_t>(at - nodes_.begin()) : kNone;
  }

  void Append(int32_t list, int32_t i) {
    const auto l = static_cast<size_t>(list);
    if (last_[l] == kNone) {
      first_[l] = i;
    } else {
      next_[static_cast<size_t>(last_[l])] = i;
    }
    last_[l] = i;
  }

  // The record below i among those no link reaches: its Down, when that one's Up names i.
  int32_t Below(int32_t i) const {
    const Node& n = N(i);
    if (n.down == 0) return kNone;
    const int32_t j = Find(n.down);
    return j != kNone && !N(j).reached && N(j).up == n.pos ? j : kNone;
  }

  void MakePieces() {
    std::vector<bool> has_above(nodes_.size(), false);
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (nodes_[i].reached) continue;
      if (const int32_t j = Below(static_cast<int32_t>(i)); j != kNone) {
        has_above[static_cast<size_t>(j)] = true;
      }
    }
    // Heads first, in file order; then the rings, each cut at its first record in the file.
    for (const bool rings : {false, true}) {
      for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].reached || piece_of_[i] != kNone || (has_above[i] && !rings)) continue;
        const auto id = static_cast<int32_t>(pieces_.size());
        Piece piece;
        piece.head = static_cast<int32_t>(i);
        piece.ring = rings;
        for (int32_t k = piece.head; k != kNone && piece_of_[static_cast<size_t>(k)] == kNone;
             k = Below(k)) {
          piece_of_[static_cast<size_t>(k)] = id;
          piece.tail = k;
          ++piece.size;
        }
        pieces_.push_back(piece);
      }
    }
  }

  // A piece follows the end of a list (the tail of another piece, or the last record the walk
  // reached in a list) when its first record names in Up that end, whose Down leads to no record
  // that links back, or a position where no record is found that the end names in Down: then a
  // lost record stood between them. The first such end in the file; each end is followed once.
  void JoinPieces() {
    std::vector<std::pair<int32_t, int32_t>> ends;  // (lost position named in Down, node)
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (nodes_[i].down != 0 && Find(nodes_[i].down) == kNone) {
        ends.emplace_back(nodes_[i].down, static_cast<int32_t>(i));
      }
    }
    std::sort(ends.begin(), ends.end());
    std::vector<bool> node_followed(nodes_.size(), false);
    std::vector<bool> piece_followed(pieces_.size(), false);
    auto follow = [&](int32_t p, int32_t end) {
      Piece& piece = P(p);
      if (N(end).reached) {
        if (node_followed[static_cast<size_t>(end)] || next_[static_cast<size_t>(end)] != kNone) {
          return false;
        }
        node_followed[static_cast<size_t>(end)] = true;
        piece.reached = end;
        return true;
      }
      const int32_t q = piece_of_[static_cast<size_t>(end)];
      if (q == p || P(q).tail != end || P(q).ring || piece_followed[static_cast<size_t>(q)]) {
        return false;
      }
      piece_followed[static_cast<size_t>(q)] = true;
      piece.after = q;
      P(q).follower = p;
      return true;
    };
    for (size_t p = 0; p < pieces_.size(); ++p) {
      const int32_t up = N(pieces_[p].head).up;
      if (pieces_[p].ring || up == 0) continue;
      if (const int32_t above = Find(up); above != kNone) {
        if (!LinksBelow(above)) follow(static_cast<int32_t>(p), above);
        continue;
      }
      for (auto at = std::lower_bound(ends.begin(), ends.end(), std::pair(up, kNone));
           at != ends.end() && at->first == up; ++at) {
        if (follow(static_cast<int32_t>(p), at->second)) break;
      }
    }
  }

  // Whether i's Down leads to a record whose Up names i.
  bool LinksBelow(int32_t i) const {
    const int32_t j = N(i).down != 0 ? Find(N(i).down) : kNone;
    return j != kNone && N(j).up == N(i).pos;
  }

  // The list a piece that follows nothing hangs in, by the links of its first record.
  int32_t ListOf(const Piece& piece) const {
    const Node& head = N(piece.head);
    const auto r = std::lower_bound(rights_.begin(), rights_.end(), std::pair(head.pos, kNone));
    if (r != rights_.end() && r->first == head.pos && r->second != piece.head) return r->second;
    if (head.left != 0) {
      if (const int32_t parent = Find(head.left); parent != kNone && parent != piece.head) {
        return parent;
      }
    }
    if (head.up == 0 && head.left == 0 && !top_reached_) return Top();
    return Lost();
  }

  // The first piece of p's group: the piece it follows, and so on up. A group whose pieces
  // follow each other round is cut at the piece met first.
  int32_t GroupOf(int32_t p) {
    std::vector<int32_t> path;
    while (P(p).after != kNone) {
      if (std::find(path.begin(), path.end(), p) != path.end()) {
        P(P(p).after).follower = kNone;
        P(p).after = kNone;
        break;
      }
      path.push_back(p);
      p = P(p).after;
    }
    return p;
  }

  // The group a list belongs to through its node, or kNone for a reached node and the two
  // lists of the top.
  int32_t OwnerOf(int32_t list) {
    if (list >= Top() || N(list).reached) return kNone;
    return GroupOf(piece_of_[static_cast<size_t>(list)]);
  }

  void PlaceGroups(std::vector<std::string>* unplaced) {
    std::vector<int32_t> starts;
    for (size_t p = 0; p < pieces_.size(); ++p) {
      const int32_t g = GroupOf(static_cast<int32_t>(p));
      if (g != static_cast<int32_t>(p)) continue;
      Piece& piece = P(g);
      piece.list =
          piece.reached != kNone ? list_of_[static_cast<size_t>(piece.reached)] : ListOf(piece);
      starts.push_back(g);
    }
    // A group that hangs, through its parent's group and so on, under itself goes to the lost
    // and found.
    std::vector<uint8_t> state(pieces_.size(), 0);  // 0 new, 1 on the path, 2 settled
    for (const int32_t g : starts) {
      std::vector<int32_t> path;
      for (int32_t at = g; at != kNone && state[static_cast<size_t>(at)] != 2;
           at = OwnerOf(P(at).list)) {
        if (state[static_cast<size_t>(at)] == 1) {
          P(at).list = Lost();
          break;
        }
        state[static_cast<size_t>(at)] = 1;
        path.push_back(at);
      }
      for (const int32_t p : path) state[static_cast<size_t>(p)] = 2;
    }
    // Groups that follow a reached list first, in the walk's order; then the rest in file order.
    std::vector<int32_t> ordered;
    for (const int32_t g : starts) {
      if (P(g).reached != kNone) ordered.push_back(g);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [&](int32_t a, int32_t b) {
      return walk_rank(P(a).reached) < walk_rank(P(b).reached);
    });
    for (const int32_t g : starts) {
      if (P(g).reached == kNone) ordered.push_back(g);
    }
    for (const int32_t g : ordered) {
      int64_t count = 0;
      for (int32_t p = g; p != kNone; p = P(p).follower) {
        for (int32_t i = P(p).head, n = 0; n < P(p).size; i = Below(i), ++n) Append(P(g).list, i);
        count += P(p).size;
      }
      if (P(g).list == Lost()) {
        unplaced->push_back(std::to_string(N(P(g).head).pos) + ": " + std::to_string(count) +
                            (count == 1 ? " post" : " poster") + " uten kjent plass");
      }
    }
  }

  int64_t walk_rank(int32_t node) {
    if (rank_.empty()) {
      rank_.assign(nodes_.size(), 0);
      for (size_t k = 0; k < walk_order_.size(); ++k) {
        rank_[static_cast<size_t>(walk_order_[k])] = static_cast<int64_t>(k);
      }
    }
    return rank_[static_cast<size_t>(node)];
  }

  void Emit(std::vector<RecoveredRecord>* out) {
    struct Step {
      int32_t node;
      int32_t parent;  // index in out
      int64_t ord;
    };
    out->reserve(nodes_.size());
    std::vector<Step> stack;
    for (const int32_t list : {Top(), Lost()}) {
      const int32_t parent =
          list == Top() ? RecoveredRecord::kTopLevel : RecoveredRecord::kLostAndFound;
      stack.push_back({first_[static_cast<size_t>(list)], parent, 1});
      while (!stack.empty()) {
        Step& step = stack.back();
        if (step.node == kNone) {
          stack.pop_back();
          continue;
        }
        const int32_t i = step.node;
        RecoveredRecord r;
        r.pos = N(i).pos;
        r.parent = step.parent;
        r.ord = step.ord;
        r.by_link = N(i).reached;
        step.node = next_[static_cast<size_t>(i)];
        ++step.ord;
        const auto index = static_cast<int32_t>(out->size());
        out->push_back(r);
        stack.push_back({first_[static_cast<size_t>(i)], index, 1});
      }
    }
  }

  std::vector<Node> nodes_;
  std::vector<int32_t> walk_order_;
  std::vector<int32_t> first_;
  std::vector<int32_t> last_;
  std::vector<int32_t> next_;
  std::vector<int32_t> piece_of_;
  std::vector<int32_t> list_of_;                     // of a reached node
  std::vector<std::pair<int32_t, int32_t>> rights_;  // (Right, node), sorted
  std::vector<Piece> pieces_;
  std::vector<int64_t> rank_;
  bool top_reached_ = false;
};

bool Recovery::Run(DatabaseFile& db, const FileCheck::Report& report,
                   const std::function<bool()>& go_on) {
  records_.clear();
  unplaced_.clear();
  linked_ = 0;
  const ReadView view = db.View();
  std::vector<Node> reached;
  {
    FileCheck check(db, report ? report : FileCheck::Report([](const std::string&) {}));
    if (check.Start()) {
      TreeWalk walk(db, 0);
      walk.OnRefused([&](const RefusedLink& link) { check.Refused(link); });
      ListPlaces places;
      while (walk.Next()) {
        if (go_on && (reached.size() & 1023) == 0 && !go_on()) return false;
        const PointerRecord& r = walk.record();
        reached.push_back(
            {r.Pos(), r.Up(), r.Down(), r.Left(), r.Right(), true, places.Of(walk.arrival())});
        if (report) check.Visit(r, walk.arrival());  // moves the cursor
      }
    }
    check.Finish();
  }
  bool stopped = false;
  const std::vector<int32_t> found = ScanPointerRecords(db, [&](int64_t) {
    stopped = go_on && !go_on();
    return !stopped;
  });
  if (stopped) return false;
  // Every record once, by position; the walk's order kept apart.
  std::vector<Node> nodes = reached;
  std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return a.pos < b.pos; });
  std::vector<Node> scanned;
  PointerRecord record;
  for (const int32_t pos : found) {
    const auto at = std::lower_bound(nodes.begin(), nodes.end(), pos,
                                     [](const Node& n, int32_t p) { return n.pos < p; });
    if (at != nodes.end() && at->pos == pos) continue;
    if (pos == 0) continue;  // the root is no record of a list
    if (!view.Copy(pos, record.data(), kPointerRecordSize) &&
        !ReadFileBytes(db, pos, record.data(), kPointerRecordSize)) {
      continue;
    }
    scanned.push_back({pos, record.Up(), record.Down(), record.Left(), record.Right(), false, {}});
  }
  const size_t linked = nodes.size();
  nodes.insert(nodes.end(), scanned.begin(), scanned.end());
  std::inplace_merge(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(linked),
                     nodes.end(), [](const Node& a, const Node& b) { return a.pos < b.pos; });
  std::vector<int32_t> walk_order(reached.size());
  for (size_t k = 0; k < reached.size(); ++k) {
    const auto at = std::lower_bound(nodes.begin(), nodes.end(), reached[k].pos,
                                     [](const Node& n, int32_t p) { return n.pos < p; });
    walk_order[k] = static_cast<int32_t>(at - nodes.begin());
  }
  reached = {};
  Builder(std::move(nodes), std::move(walk_order)).Build(&records_, &unplaced_);
  linked_ = static_cast<int64_t>(linked);
  return true;
}

bool RecoveredImage(DatabaseFile& db, int64_t size, const ReadView& view, int32_t pos,
                    PointerRecord* record) {
  if (ExamineTarget(db, pos, size, view, record) != Target::kPointerRecord && pos != 0) {
    return false;
  }
  auto header = [&](int32_t link) {
    return link != 0 && HeaderProblem(db, link, size, view).empty() ? link : 0;
  };
  auto block = [&](int32_t link) {
    return link != 0 && BlockProblem(db, link, size, view).empty() ? link : 0;
  };
  record->SetHeaderLink(header(record->HeaderLink()));
  record->SetAltHeaderLink(header(record->AltHeaderLink()));
  record->SetPrefixLink(block(record->PrefixLink()));
  record->SetDataLink(record->ContentKind() == kKeyValueKind ? header(record->DataLink())
                                                             : block(record->DataLink()));
  return true;
}

}  // namespace lat

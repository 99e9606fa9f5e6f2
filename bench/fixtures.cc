#include "bench/fixtures.h"

#include "bench/baseline.h"
#include "latapi/open.h"

namespace lat::bench {
namespace {

void OpenSession(Session& s, const std::string& path) {
  Open(s.db, path, OpenPolicy::kViewOnly);
  if (!s.db.IsOpen()) return;
  s.first = s.db.Datapointer.Current.Pos();
  const MappedView view(path);
  const ListWalk walk = WalkList(view, s.first, 0);
  s.last = walk.last;
  s.rows = walk.rows;
  s.ok = s.first > 0;
}

}  // namespace

std::string& FixtureFolder() {
  static std::string folder = ".";
  return folder;
}
std::string ListFile() {
  return FixtureFolder() + "/list-1m.pdb";
}
std::string LargeFile() {
  return FixtureFolder() + "/list-max.pdb";
}
std::string TreeFile() {
  return FixtureFolder() + "/tree-200k.pdb";
}

Session& ListSession() {
  static Session* s = [] {
    auto* session = new Session;
    OpenSession(*session, ListFile());
    return session;
  }();
  return *s;
}

Session& TreeSession() {
  static Session* s = [] {
    auto* session = new Session;
    OpenSession(*session, TreeFile());
    return session;
  }();
  return *s;
}

Session& LargeSession() {
  static Session* s = [] {
    auto* session = new Session;
    OpenSession(*session, LargeFile());
    return session;
  }();
  return *s;
}

}  // namespace lat::bench

// The problems of a file as `lattisan check` reports them, found along the bounded walk from the
// root (TreeWalk): links that lead outside the file, to no pointer record or into a loop, links
// whose opposite does not lead back, header records and data blocks that do not fit, and
// definitions that cannot be found or whose counts do not add up.
#ifndef LAT_DATA_FILE_CHECK_H_
#define LAT_DATA_FILE_CHECK_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/tree_walk.h"

namespace lat {

class DatabaseFile;

// How the problems begin that recover takes over as they stand, since the file holds no more
// than that (check names them again in its new file): a record whose values run past its data
// block, a definition whose parent is not found.
inline constexpr char kValuesPastBlock[] = "verdiene går forbi slutten av datablokken";
inline constexpr char kParentNotFound[] = "foreldredefinisjonen ";

class FileCheck {
 public:
  // Takes each problem as one line: "POS: " (then "LINK VALUE: " when a link is at fault) and
  // the text, in UTF-8 with no control bytes.
  using Report = std::function<void(const std::string& line)>;

  FileCheck(DatabaseFile& db, Report report);
  ~FileCheck();
  FileCheck(const FileCheck&) = delete;
  FileCheck& operator=(const FileCheck&) = delete;

  // The root, before the walk. False when the file is too short to hold one: there is nothing
  // to walk then.
  bool Start();
  // A link the walk refused (TreeWalk::OnRefused).
  void Refused(const RefusedLink& link);
  // Each record the walk reaches, once the caller is done with the cursor: this moves it.
  void Visit(const PointerRecord& record, const Arrival& arrival);
  // After the walk.
  void Finish();

  int64_t problems() const;
  // Pointer records examined, the root included.
  int64_t visited() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Why the header record (or data block) a link names cannot be read whole, in check's words;
// empty when it can. size: the file's (AppendPos).
std::string HeaderProblem(DatabaseFile& db, int32_t link, int64_t size, const ReadView& view);
std::string BlockProblem(DatabaseFile& db, int32_t link, int64_t size, const ReadView& view);

// What does not add up in the definition block at link, which lies whole inside the file, one
// text each; *parent is the name its first entry refers to when that is a parent reference.
std::vector<std::string> DefinitionProblems(DatabaseFile& db, int32_t link, const ReadView& view,
                                            std::optional<Text>* parent);

// The Length the definition block at link has when its fields, as many as it counts, lie whole
// inside the file and add up, whatever Length it holds: a block only that Length is wrong about
// can be written again sound, and the engine reads it as it is. 0 when it cannot. *parent as for
// DefinitionProblems.
int64_t MendedDefinitionLength(DatabaseFile& db, int32_t link, int64_t size, const ReadView& view,
                               std::optional<Text>* parent);

// The line check ends with when the file holds pointer records no link reaches: how many, and
// that recover finds them. Empty for none.
std::string UnreachedSummary(int64_t unreached);

// "Sjekket N poster: ingen problemer funnet." or "...: M problemer funnet.", UTF-8.
std::string CheckSummary(int64_t visited, int64_t problems);

}  // namespace lat

#endif  // LAT_DATA_FILE_CHECK_H_

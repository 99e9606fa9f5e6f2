#include "viewer/form/record_find.h"

#include "data/definition_cache.h"
#include "data/tree_walk.h"
#include "latapi/database_file.h"
#include "latapi/values.h"

namespace lat {
namespace {

bool Holds(std::string_view text, std::string_view folded) {
  return FoldedForFind(text).find(folded) != Text::npos;
}

// The cursor's record: its header name, then each value as its row shows it, or its caption.
bool Matches(DatabaseFile& db, DefinitionCache& definitions, std::string_view folded,
             Text& scratch) {
  const PointerRecord& record = db.Datapointer.Current;
  if (record.HeaderLink() > 0 && Holds(db.Datapointer.ReadHeader(), folded)) return true;
  if (!definitions.Select(db)) {
    if (record.DefinitionLink() != 0) return false;  // the row shows nothing
    scratch.clear();
    AppendViewerCaption(db, definitions, &scratch);
    return Holds(scratch, folded);
  }
  bool found = false;
  VisitShownValues(
      db, definitions.layout(),
      [&](const FieldDefinition& entry, const ValueLayout::Value& value, const uint8_t* bytes) {
        if (found) return;
        scratch.clear();
        AppendValueText(value.type, entry, bytes, &scratch);
        found = Holds(scratch, folded);
      });
  return found;
}

}  // namespace

Text FoldedForFind(std::string_view text) {
  return UpperCase(text);
}

FindResult FindInTree(DatabaseFile& db, int32_t from, std::string_view folded,
                      FindDirection direction, const std::function<bool(int64_t)>& tick) {
  FindResult result;
  DefinitionCache definitions;
  Text scratch;
  std::optional<int32_t> before;  // the first match before `from` (the last, going back)
  std::optional<int32_t> after;
  bool passed = false;  // `from` has been met
  TreeWalk walk(db, 0);
  for (int64_t n = 1; walk.Next(); ++n) {
    if (n % kFindTick == 0 && !tick(n)) {
      result.stopped = true;
      return result;
    }
    const int32_t at = walk.record().Pos();
    if (at == from) {
      passed = true;
      continue;
    }
    const bool wanted = direction == FindDirection::kNext ? (passed ? !after : !before) : true;
    if (!wanted || !Matches(db, definitions, folded, scratch)) continue;
    (passed ? after : before) = at;
    if (direction == FindDirection::kNext && passed) break;
  }
  const std::optional<int32_t> ahead = direction == FindDirection::kNext ? after : before;
  const std::optional<int32_t> round = direction == FindDirection::kNext ? before : after;
  if (ahead) {
    result.found = ahead;
  } else if (round) {
    result.found = round;
    result.wrapped = true;
  } else if (passed) {
    // Only `from` is left: it counts when it matches itself.
    if (ExamineTarget(db, from, db.AppendPos()) == Target::kPointerRecord &&
        Matches(db, definitions, folded, scratch)) {
      result.found = from;
      result.wrapped = true;
    }
  }
  return result;
}

}  // namespace lat

#include "viewer/cli/definition_cache.h"

#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/values.h"

namespace lat {

bool DefinitionCache::Select(DatabaseFile& db) {
  const int32_t link = db.Datapointer.Current.DefinitionLink();
  if (link <= 0) return false;
  DefinitionBuffer& buffer = db.DefinitionBuffer;
  if (link == selected_) return buffer.DefinitionsLoaded;
  selected_ = link;
  if (auto kept = kept_.find(link); kept != kept_.end()) {
    buffer = kept->second.definition;  // copies into the storage the buffer holds already
    layout_ = &kept->second.layout;
    return buffer.DefinitionsLoaded;
  }
  LoadDefinitionOfCurrent(db);
  if (kept_.size() < kCapacity) {
    layout_ = &kept_.emplace(link, Kept{buffer, ValueLayout(buffer)}).first->second.layout;
  } else {
    unkept_ = ValueLayout(buffer);
    layout_ = &unkept_;
  }
  return buffer.DefinitionsLoaded;
}

void AppendViewerCaption(DatabaseFile& db, DefinitionCache& definitions, Text* out) {
  const PointerRecord& record = db.Datapointer.Current;
  if (record.DefinitionLink() == 0) {
    out->append(record.Pos() == 0 ? Text("[START]") : RecordCaption(db));
  } else if (definitions.Select(db)) {
    AppendLoadedSummary(db, definitions.layout(), out);
  } else {
    out->append(kSummaryNotLoaded);
  }
}

Text ViewerCaption(DatabaseFile& db, DefinitionCache& definitions) {
  Text text;
  AppendViewerCaption(db, definitions, &text);
  return text;
}

}  // namespace lat

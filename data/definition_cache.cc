#include "data/definition_cache.h"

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
    kept_fields_ = &kept->second.definition.Fields;
    return buffer.DefinitionsLoaded;
  }
  if (auto failed = failed_.find(link); failed != failed_.end()) {
    buffer = failed->second;
    unkept_ = ValueLayout(buffer);
    layout_ = &unkept_;
    kept_fields_ = nullptr;
    return false;
  }
  LoadDefinitionOfCurrent(db);
  if (kept_.size() < kCapacity) {
    Kept& kept = kept_.emplace(link, Kept{buffer, ValueLayout(buffer)}).first->second;
    layout_ = &kept.layout;
    kept_fields_ = &kept.definition.Fields;
  } else {
    if (!buffer.DefinitionsLoaded && failed_.size() < kFailedCapacity)
      failed_.emplace(link, buffer);
    unkept_ = ValueLayout(buffer);
    layout_ = &unkept_;
    kept_fields_ = nullptr;
  }
  return buffer.DefinitionsLoaded;
}

bool CopyHeldValues(DatabaseFile& db, const DefinitionCache& definitions, std::string* bytes) {
  if (definitions.kept_fields() == nullptr) return false;
  const ValueWalk values(db, definitions.layout());
  if (values.held() == nullptr) return false;
  bytes->append(reinterpret_cast<const char*>(values.held()),
                definitions.layout().held_length() + ValueLayout::kReadWidth);
  return true;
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

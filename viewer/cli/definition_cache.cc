#include "viewer/cli/definition_cache.h"

#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/number_text.h"
#include "latapi/values.h"

namespace lat {
namespace {

constexpr std::string_view kNotLoaded = "** DEFINISJON-DATA IKKE HENTET **";

}  // namespace

bool DefinitionCache::Select(DatabaseFile& db) {
  const int32_t link = db.Datapointer.Current.DefinitionLink();
  if (link <= 0) return false;
  DefinitionBuffer& buffer = db.DefinitionBuffer;
  if (link == selected_) return buffer.DefinitionsLoaded;
  selected_ = link;
  if (auto kept = kept_.find(link); kept != kept_.end()) {
    buffer = kept->second;  // copies into the storage the buffer holds already
    return buffer.DefinitionsLoaded;
  }
  LoadDefinitionOfCurrent(db);
  if (kept_.size() < kCapacity) kept_.emplace(link, buffer);
  return buffer.DefinitionsLoaded;
}

Text LoadedSummary(DatabaseFile& db) {
  Text text;
  std::string_view separator;
  WalkShownValues(db, [&](const FieldDefinition& entry) {
    bool added = false;
    const Text value = FormatShownValue(db, entry, FormatStyle::kSummary, &added);
    if (added) {
      text.append(separator).append(value);
      if (text.size() > kMaxValueText) text.resize(kMaxValueText);  // a string[255]
    }
    separator = ", ";
  });
  return text;
}

Text ViewerCaption(DatabaseFile& db, DefinitionCache& definitions) {
  const PointerRecord& record = db.Datapointer.Current;
  if (record.DefinitionLink() != 0) {
    return definitions.Select(db) ? LoadedSummary(db) : Text(kNotLoaded);
  }
  if (record.Pos() == 0) return "[START]";
  return RecordCaption(db);
}

}  // namespace lat

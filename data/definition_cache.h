// The definitions a walk over many records needs, each loaded once: loading one scans the
// database, so a walk keeps what it loaded, by DefinitionLink, as the painter does.
#ifndef LAT_DATA_DEFINITION_CACHE_H_
#define LAT_DATA_DEFINITION_CACHE_H_

#include <cstdint>
#include <string>
#include <unordered_map>

#include "common/text.h"
#include "latapi/definition_buffer.h"
#include "latapi/value_walk.h"

namespace lat {

class DatabaseFile;

class DefinitionCache {
 public:
  // Definitions kept at most; a walk over more loads the others each time they are needed.
  static constexpr size_t kCapacity = 64;
  // Links past kCapacity whose definition could not be loaded, remembered at most: they hold no
  // entries, and looking for one again would search the whole file each time.
  static constexpr size_t kFailedCapacity = size_t{1} << 16;

  // Puts the definition of the cursor's record (by its DefinitionLink) into db's
  // DefinitionBuffer. False when the record has none or it cannot be loaded.
  bool Select(DatabaseFile& db);
  // True when Select put the definition of `link` into db last and keeps it: layout() and
  // kept_fields() then answer for a record of that link without the cursor.
  bool Holds(int32_t link) const {
    return link > 0 && link == selected_ && kept_fields_ != nullptr;
  }
  // The layout of the definition Select put into db.
  const ValueLayout& layout() const { return *layout_; }
  // The entries of that definition while it is kept (they stay where they are for the life of
  // the cache, so other threads may read them); null for one past kCapacity.
  const std::vector<FieldDefinition>* kept_fields() const { return kept_fields_; }

 private:
  struct Kept {
    DefinitionBuffer definition;
    ValueLayout layout;
  };

  int32_t selected_ = 0;                    // the DefinitionLink whose definition db holds; 0 none
  ValueLayout unkept_{DefinitionBuffer{}};  // the layout of a definition past kCapacity
  const ValueLayout* layout_ = &unkept_;
  const std::vector<FieldDefinition>* kept_fields_ = nullptr;
  std::unordered_map<int32_t, Kept> kept_;
  std::unordered_map<int32_t, DefinitionBuffer> failed_;  // as the failed load left the buffer
};

// For formatting the cursor's record on another thread: when Select has put a kept definition
// into db and the record's values can be read in one piece, appends them to *bytes (the
// layout's held_length() bytes and ValueLayout::kReadWidth zeros) and returns true.
bool CopyHeldValues(DatabaseFile& db, const DefinitionCache& definitions, std::string* bytes);

// The caption the viewer gives the cursor's record: the field summary for a record with a
// definition, "[START]" for the root, otherwise RecordCaption.
Text ViewerCaption(DatabaseFile& db, DefinitionCache& definitions);
// ViewerCaption appended to *out.
void AppendViewerCaption(DatabaseFile& db, DefinitionCache& definitions, Text* out);

}  // namespace lat

#endif  // LAT_DATA_DEFINITION_CACHE_H_

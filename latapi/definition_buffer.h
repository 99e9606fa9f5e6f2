// The record definition loaded into a DatabaseFile.
#ifndef LAT_LATAPI_DEFINITION_BUFFER_H_
#define LAT_LATAPI_DEFINITION_BUFFER_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "latapi/records.h"

namespace lat {

struct DefinitionBuffer {
  // A run of Fields that one definition of the chain contributed.
  struct Source {
    size_t First;  // its first entry
    Text Name;     // the definition's name
  };

  DefinitionHeader Header;  // the header found last; while a definition is written, its header
  std::vector<FieldDefinition> Fields;  // inherited entries first, oldest ancestor first
  bool DefinitionsLoaded = false;
  int32_t AllocatedSize = 0;  // 64 x entries
  uint16_t OwnFieldCount = 0;
  Text DefinitionName;  // string[63]
  uint16_t InheritedFieldCount = 0;
  std::vector<Source> Sources;  // oldest ancestor first, as Fields

  // The name of the definition Fields[index] comes from: an inherited entry keeps its
  // ancestor's name. Empty when nothing is loaded there.
  std::string_view SourceOf(size_t index) const {
    std::string_view name;
    for (const Source& source : Sources) {
      if (source.First > index) break;
      name = source.Name;
    }
    return name;
  }

  void Release() {
    Fields.clear();
    Sources.clear();
    AllocatedSize = 0;
    DefinitionsLoaded = false;
  }
};

}  // namespace lat

#endif  // LAT_LATAPI_DEFINITION_BUFFER_H_

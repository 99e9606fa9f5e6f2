// The record definition loaded into a DatabaseFile.
#ifndef LAT_LATAPI_DEFINITION_BUFFER_H_
#define LAT_LATAPI_DEFINITION_BUFFER_H_

#include <cstdint>
#include <vector>

#include "common/text.h"
#include "latapi/records.h"

namespace lat {

struct DefinitionBuffer {
  DefinitionHeader Header;  // the header found last; while a definition is written, its header
  std::vector<FieldDefinition> Fields;  // inherited entries first, oldest ancestor first
  bool DefinitionsLoaded = false;
  int32_t AllocatedSize = 0;  // 64 x entries
  uint16_t OwnFieldCount = 0;
  Text DefinitionName;  // string[63]
  uint16_t InheritedFieldCount = 0;

  void Release() {
    Fields.clear();
    AllocatedSize = 0;
    DefinitionsLoaded = false;
  }
};

}  // namespace lat

#endif  // LAT_LATAPI_DEFINITION_BUFFER_H_

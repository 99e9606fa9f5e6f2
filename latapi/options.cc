#include "latapi/options.h"

namespace lat {

EngineOptions& Options() {
  static EngineOptions options;
  return options;
}

bool& ReadOnlyDatabase() {
  static bool read_only = false;
  return read_only;
}

}  // namespace lat

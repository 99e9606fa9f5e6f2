// Any bytes as a database file, viewed the way the programs view one and read by one of the
// commands of `lattisan` (fuzz/view_database.h). The file must come out byte-identical and
// nothing else may be created.
//
// Input: the control bytes of ViewDatabase, then the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/view_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using lat::fuzz::kControlBytes;
  if (size < kControlBytes) return 0;
  lat::fuzz::ViewDatabase(
      data, std::string(reinterpret_cast<const char*>(data) + kControlBytes, size - kControlBytes));
  return 0;
}

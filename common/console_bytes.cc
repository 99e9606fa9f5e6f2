#include "common/console_text.h"

namespace lat {

// Terminals here take UTF-8 bytes.
std::streambuf* ConsoleOr(std::streambuf* bytes, int) {
  return bytes;
}

}  // namespace lat

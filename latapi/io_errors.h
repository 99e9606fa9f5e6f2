// The Norwegian texts of the I/O status codes 1 to 216.
#ifndef LAT_LATAPI_IO_ERRORS_H_
#define LAT_LATAPI_IO_ERRORS_H_

#include <cstdint>

#include "common/text.h"

namespace lat {

// The text for a code, as Windows-1252 bytes; empty for codes without one and outside 1..216.
const Text& IoErrorTexts(int32_t code);

}  // namespace lat

#endif  // LAT_LATAPI_IO_ERRORS_H_

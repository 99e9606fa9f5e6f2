// The Norwegian texts of the I/O status codes 1 to 216 and of the system's own.
#ifndef LAT_LATAPI_IO_ERRORS_H_
#define LAT_LATAPI_IO_ERRORS_H_

#include <cstdint>

#include "common/text.h"

namespace lat {

// The system's own codes, for what no code of the table says: a name that leads to something
// other than a regular file, and a name no file of this system can have.
inline constexpr int32_t kIsFolder = 1001;
inline constexpr int32_t kIsFifo = 1002;
inline constexpr int32_t kIsDevice = 1003;
inline constexpr int32_t kIsSocket = 1004;
inline constexpr int32_t kNameTooLong = 1005;
inline constexpr int32_t kNameHoldsNul = 1006;

// The text for a code, as Windows-1252 bytes; empty for codes without one.
const Text& IoErrorTexts(int32_t code);

}  // namespace lat

#endif  // LAT_LATAPI_IO_ERRORS_H_

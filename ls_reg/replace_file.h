// Replacing a whole file so that a crash or a full disk never leaves it half written.
#ifndef LAT_LS_REG_REPLACE_FILE_H_
#define LAT_LS_REG_REPLACE_FILE_H_

#include <cstdint>
#include <string_view>

#include "common/text.h"

namespace lat {

// Writes the data to a new file in the same folder, then renames it over the name, keeping the
// old file's mode and owner. A link at the name is replaced as well, and what it points to is
// never touched: a link may have been put there by someone else. 0, or the platform's error
// number of the step that failed; the old file is then untouched.
int32_t ReplaceFile(const Text& path, std::string_view data);

// Makes the next writes of the new file's data fail with this error number (0 stops it).
void SetReplaceWriteFaultForTesting(int32_t error_number);

}  // namespace lat

#endif  // LAT_LS_REG_REPLACE_FILE_H_

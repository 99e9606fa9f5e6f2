// Replacing a whole file so that a crash or a full disk never leaves it half written.
#ifndef LAT_LS_REG_REPLACE_FILE_H_
#define LAT_LS_REG_REPLACE_FILE_H_

#include <cstdint>
#include <string_view>

#include "common/text.h"

namespace lat {

// What a symbolic link at the path stands for: the file it points to (the user's own link to
// their file), or nothing but a name to put the new file in (a link that may have been put
// there by someone else is replaced, and what it points to is never touched).
enum class AtLink { kReplaceTarget, kReplaceLink };

// Writes the data to a new file in the same folder, then renames it over the old one, keeping
// the old file's mode. 0, or the platform's error number of the step that failed; the old file
// is then untouched.
int32_t ReplaceFile(const Text& path, std::string_view data,
                    AtLink at_link = AtLink::kReplaceTarget);

// Makes the next writes of the new file's data fail with this error number (0 stops it).
void SetReplaceWriteFaultForTesting(int32_t error_number);

}  // namespace lat

#endif  // LAT_LS_REG_REPLACE_FILE_H_

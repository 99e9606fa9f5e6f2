// The settings file as the system holds it: read without waiting, within its bound, and only
// when it is a file to take settings from.
#ifndef LAT_LS_REG_SETTINGS_FILE_H_
#define LAT_LS_REG_SETTINGS_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text.h"

namespace lat {

// Where the settings file was found. The working directory's may have come with a database
// from anywhere: it is read only as a regular file, never through a link. The user's own is
// used as any settings file; another user's (an administrator's shared file) is only read:
// never written back, and its keys that delete files are not obeyed.
enum class SettingsOrigin { kPerUser, kWorkingDirectory, kAnotherUser };

// The largest settings file that is read.
inline constexpr size_t kMaxSettingsBytes = 1 << 20;

// The file's bytes, or why they were not taken: the refusal is empty when the file was read
// whole or is absent.
struct SettingsFileText {
  std::string bytes;
  Text refusal;
};

// open_fault: an error number the open is to fail with (tests), 0 for none.
SettingsFileText ReadSettingsFile(const Text& path, SettingsOrigin origin, int32_t open_fault);

}  // namespace lat

#endif  // LAT_LS_REG_SETTINGS_FILE_H_

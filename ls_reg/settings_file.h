// The settings file as the system holds it: read without waiting, within its bound, and only
// when it is a file to take settings from.
#ifndef LAT_LS_REG_SETTINGS_FILE_H_
#define LAT_LS_REG_SETTINGS_FILE_H_

#include <cstdint>
#include <string>

#include "common/text.h"
#include "ls_reg/settings.h"

namespace lat {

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

// The settings file held in memory, its current section and the accessors every program uses.
#ifndef LAT_LS_REG_SETTINGS_H_
#define LAT_LS_REG_SETTINGS_H_

#include <cstdint>
#include <functional>
#include <string_view>

#include "common/text.h"

namespace lat {

// Full path of the settings file; "KORVELLA.INI" until start-up sets it.
Text& IniFileName();

// Replaces the settings in memory with the file at IniFileName (empty when it is absent).
void LoadSettings();
// Forgets the settings in memory; accessors then read defaults.
void ReleaseSettings();
// Writes the settings back to IniFileName unless the file exists and is marked read-only.
// The file is replaced atomically; a failed write leaves the old file and is logged, and gives
// false. Without loaded settings nothing is written, so that no file is ever emptied by it.
bool SaveSettings();
// True when the file exists and this user may not write it.
bool IsMarkedReadOnly(std::string_view path);
// Replaces the test "may this user write the file" (empty restores access()). Root may write
// any file, so tests of the read-only rule need this.
void SetWriteAccessForTesting(std::function<bool(const Text& path)> may_write);

void SelectSection(std::string_view name);  // cut to 63 characters
void ResetSection();                        // back to "STANDARD"
const Text& CurrentSection();

bool IniReadBool(std::string_view key);
Text IniReadString(std::string_view key);
int32_t IniReadInteger(std::string_view key);
void IniWriteString(std::string_view key, std::string_view value);

// Back to a new process: no settings, "KORVELLA.INI", "STANDARD", the real access test.
void ResetSettingsForTesting();

}  // namespace lat

#endif  // LAT_LS_REG_SETTINGS_H_

// The settings file held in memory, its current section and the accessors every program uses.
#ifndef LAT_LS_REG_SETTINGS_H_
#define LAT_LS_REG_SETTINGS_H_

#include <cstdint>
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
// The file is replaced atomically; a failed write leaves the old file and is logged.
void SaveSettings();
// True when the file exists and this user may not write it.
bool IsMarkedReadOnly(std::string_view path);

void SelectSection(std::string_view name);  // cut to 63 characters
void ResetSection();                        // back to "STANDARD"
const Text& CurrentSection();

bool IniReadBool(std::string_view key);
Text IniReadString(std::string_view key);
int32_t IniReadInteger(std::string_view key);
void IniWriteString(std::string_view key, std::string_view value);

}  // namespace lat

#endif  // LAT_LS_REG_SETTINGS_H_

// The settings file held in memory, its current section and the accessors every program uses.
#ifndef LAT_LS_REG_SETTINGS_H_
#define LAT_LS_REG_SETTINGS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "ls_reg/settings_file.h"

namespace lat {

// Full path of the settings file; "KORVELLA.INI" until start-up sets it.
Text& IniFileName();

// Replaces the settings in memory with the file at IniFileName (empty when it is absent). The
// file is opened without waiting and read only when it is a regular file of at most
// kMaxSettingsBytes; any other is warned about (WarnUser), loaded as empty and never written
// back.
void LoadSettings(SettingsOrigin origin = SettingsOrigin::kPerUser);
// False when the file loaded last could not be read to its end.
bool SettingsReadWhole();
SettingsOrigin LoadedSettingsOrigin();
// Forgets the settings in memory; accessors then read defaults.
void ReleaseSettings();
// Writes the settings back to IniFileName when they changed since they were read or last
// written, unless the file is marked read-only, was not read whole, is another user's, or the
// program writes nothing. The file at the name is replaced atomically, a link there as well:
// what a link names is never written. A failed write leaves the old file and is logged, and
// gives false. Without loaded settings nothing is written, so that no file is ever emptied.
bool SaveSettings();
// True when the file exists and its owner has no write permission, whoever runs the program.
bool IsMarkedReadOnly(std::string_view path);
// Makes the next loads fail to open the file with this error number (0 stops it).
void SetSettingsOpenFaultForTesting(int32_t error_number);

void SelectSection(std::string_view name);  // cut to 63 characters
void ResetSection();                        // back to "STANDARD"
const Text& CurrentSection();

bool IniReadBool(std::string_view key);
Text IniReadString(std::string_view key);
int32_t IniReadInteger(std::string_view key);
void IniWriteString(std::string_view key, std::string_view value);

// Back to a new process: no settings, "KORVELLA.INI", "STANDARD", no faults.
void ResetSettingsForTesting();

}  // namespace lat

#endif  // LAT_LS_REG_SETTINGS_H_

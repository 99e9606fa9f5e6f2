// The files a command or a window may write its output to: never the database it reads, the
// settings or the log, and only a regular file or none at all.
#ifndef LAT_DATA_OUTPUT_FILE_H_
#define LAT_DATA_OUTPUT_FILE_H_

#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"

namespace lat {

// Why a command reading the database `database` must not write `output`: it is that database,
// the settings file in use or the log (a link to one of them, or the path where one of them will
// be written, counts as the file itself); empty when output may be written.
std::string_view ProtectedOutput(const Text& output, const Text& database);
// The files a command reading `database` must not write, each with the reason ProtectedOutput
// gives for it.
std::vector<std::pair<Text, std::string_view>> ProtectedFiles(const Text& database);

// Why what stands at output is no file to write; empty when nothing or a regular file does. A
// symbolic link is not written through to what it leads to, a FIFO would hold the program until
// something reads it, and a folder, device or socket is no file of the user's to fill, nor to
// remove when the write fails.
Text NotAnOutputFile(const Text& output);

}  // namespace lat

#endif  // LAT_DATA_OUTPUT_FILE_H_

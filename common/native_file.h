// Files of the C library's streams, named by the system's texts. The name reaches the
// operating system in the encoding it expects, and failures come back as its error numbers.
#ifndef LAT_COMMON_NATIVE_FILE_H_
#define LAT_COMMON_NATIVE_FILE_H_

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace lat {

// Opens a text file for writing, created when missing: at its end (append) or emptied. The
// name is opened without following a link at it and without waiting: a link, pipe or device
// put where the file belongs is refused, never written through. 0 and the open stream, or the
// platform's error number.
int32_t OpenNativeFile(std::string_view name, bool append, std::FILE** file);

// Closes the stream; the platform's error number, also for a stream that was never opened.
int32_t CloseNativeFile(std::FILE* file);

// Around a stream call: forget the last error, then the platform's number for the one that
// just failed.
void ClearStreamError();
int32_t StreamError();

// The path of the standard library for a name, for streams and std::filesystem.
std::filesystem::path PlatformPath(std::string_view name);

// True for a file that is no folder (links followed).
bool IsRegularFile(std::string_view name);

}  // namespace lat

#endif  // LAT_COMMON_NATIVE_FILE_H_

// The paint box's picture as a PNG file, written by the Windows Imaging Component.
#ifndef LAT_VIEWER_WIN32_PNG_FILE_H_
#define LAT_VIEWER_WIN32_PNG_FILE_H_

#include <cstdint>

#include "common/text.h"

namespace lat {

// Rows of 32-bit BGRX pixels, top first, `stride` bytes apart. False when the file could not
// be written, or the name leads to a device, a pipe or a link; a file half written is removed.
bool WritePng(const Text& path, int32_t width, int32_t height, const uint32_t* pixels,
              int32_t stride);

}  // namespace lat

#endif  // LAT_VIEWER_WIN32_PNG_FILE_H_

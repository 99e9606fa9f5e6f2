// The paint box's picture as a PNG file, written by the Windows Imaging Component.
#ifndef LAT_VIEWER_WIN32_PNG_FILE_H_
#define LAT_VIEWER_WIN32_PNG_FILE_H_

#include <cstdint>

namespace lat {

// Rows of 32-bit BGRX pixels, top first, `stride` bytes apart, as PNG through the CRT
// descriptor fd (a file made for it, which stays open). False when it could not be written
// whole.
bool WritePng(int fd, int32_t width, int32_t height, const uint32_t* pixels, int32_t stride);

}  // namespace lat

#endif  // LAT_VIEWER_WIN32_PNG_FILE_H_

#include <windows.h>

#include "common/console_text.h"

namespace lat {

std::streambuf* ConsoleOr(std::streambuf* bytes, int descriptor) {
  HANDLE handle = GetStdHandle(descriptor == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    return bytes;
  }
  bytes->pubsync();  // what went out as bytes comes first
  // Never destroyed: the streams are flushed at the very end of the process.
  return new ConsoleText([handle](std::u16string_view text) {
    while (!text.empty()) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
          written == 0) {
        return false;
      }
      text.remove_prefix(written);
    }
    return true;
  });
}

}  // namespace lat

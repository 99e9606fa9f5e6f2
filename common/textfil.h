// textfil: small text-file operations, the log line writer and the error and warning counters.
#ifndef LAT_COMMON_TEXTFIL_H_
#define LAT_COMMON_TEXTFIL_H_

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace lat {

// The process-wide log state.
struct LogState {
  bool LogToFile = false;
  bool VerboseLogging = false;
  int32_t ErrorCount = 0;
  int32_t WarningCount = 0;
  int32_t LastIoResult = 0;
};

LogState& Log();
// Back to the state of a new process: flags off, counters 0, no file name, nothing held.
void ResetLogForTesting();

// The log file's full path; empty until start-up has computed it. Lines written before then
// are held; setting the name writes them when LogToFile is still on, and drops them otherwise.
const Text& LogFileName();
void SetLogFileName(std::string_view name);

// A modal message with an OK button. The window program installs a box; by default the
// message goes to stderr with its caption.
using MessageHook = std::function<void(std::string_view caption, std::string_view text)>;
void SetMessageHook(MessageHook hook);  // empty restores the default
void ShowMessage(std::string_view caption, std::string_view text);

struct TextFileHandle {
  std::FILE* file = nullptr;
  Text name;
};

// Each stores its result code (0, or the platform's error number) in LastIoResult and returns it.
// A file is opened without following a link at its name and must be a regular file; a failed
// open, create or close shows its message.
int32_t OpenAppend(TextFileHandle& handle, std::string_view name);
int32_t CreateNew(TextFileHandle& handle, std::string_view name);
int32_t WriteTextLine(TextFileHandle& handle, std::string_view text);
int32_t CloseText(TextFileHandle& handle);
// Open (or create), write one line, close; the result of the close. Shows the message of the
// first step that failed, not one for each.
int32_t AppendLine(std::string_view name, std::string_view text);

// -1 when LogToFile is off; otherwise the result of closing the log file (0 written). The first
// failure to write the log in a run (here or in ClearLog) shows one message and counts one
// error; later failures are left in LastIoResult only.
int32_t WriteLog(std::string_view message);
void ClearLog();

// Makes every close of a text file fail with this error number, as on a full disk, where the
// line is written out at the close (0 stops it).
void SetTextCloseFaultForTesting(int32_t error_number);

}  // namespace lat

#endif  // LAT_COMMON_TEXTFIL_H_

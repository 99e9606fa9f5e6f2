// A log for tests: logging on into a file of a temporary folder, read back line by line.
#ifndef LAT_TESTS_SUPPORT_LOG_CAPTURE_H_
#define LAT_TESTS_SUPPORT_LOG_CAPTURE_H_

#include <filesystem>
#include <string>
#include <vector>

#include "common/text.h"

namespace lat::testing {

// A folder of its own below the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  Text File(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Resets the log state, turns LogToFile on (and VerboseLogging when asked) and points the log
// at a fresh file; resets the log again when destroyed.
class LogCapture {
 public:
  explicit LogCapture(bool verbose = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The messages written so far, without their date-time stamps and line ends.
  std::vector<Text> Lines() const;
  // The raw bytes of the log file.
  std::string Contents() const;

 private:
  TempFolder folder_;
  Text file_;
};

}  // namespace lat::testing

#endif  // LAT_TESTS_SUPPORT_LOG_CAPTURE_H_

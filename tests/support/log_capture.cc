#include "tests/support/log_capture.h"

#include <unistd.h>
#include <atomic>
#include <fstream>
#include <sstream>

#include "common/textfil.h"

namespace lat::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() /
          ("lat_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

LogCapture::LogCapture(bool verbose) : file_(folder_.File("test.log")) {
  ResetLogForTesting();
  Log().LogToFile = true;
  Log().VerboseLogging = verbose;
  SetLogFileName(file_);
}

LogCapture::~LogCapture() {
  ResetLogForTesting();
}

std::string LogCapture::Contents() const {
  std::ifstream in(file_, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<Text> LogCapture::Lines() const {
  std::vector<Text> lines;
  std::string all = Contents();
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find("\r\n", start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    size_t blank = line.find(' ', line.find(' ') + 1);  // the stamp is a date and a time
    lines.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
    start = end + 2;
  }
  return lines;
}

}  // namespace lat::testing

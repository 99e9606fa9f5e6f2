// A folder of this process for the files a fuzz target must keep on a real file system, in
// memory where /dev/shm is; removed, with what it holds, when the process ends. tools/fuzz
// removes the folder of a target that crashed.
#ifndef LAT_FUZZ_PROCESS_FOLDER_H_
#define LAT_FUZZ_PROCESS_FOLDER_H_

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace lat::fuzz {

class ProcessFolder {
 public:
  // The folder lat-<kind>-fuzz-<process id>.
  explicit ProcessFolder(std::string_view kind) {
    namespace fs = std::filesystem;
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    path_ = base / ("lat-" + std::string(kind) + "-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(path_);
  }
  ~ProcessFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ProcessFolder(const ProcessFolder&) = delete;
  ProcessFolder& operator=(const ProcessFolder&) = delete;

  // The name of a file in the folder.
  std::string File(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace lat::fuzz

#endif  // LAT_FUZZ_PROCESS_FOLDER_H_

// A local user racing a program for the name of its output: a thread that keeps putting a
// symbolic link to a file of its own, a FIFO and a regular file at the name, each renamed over
// whatever stands there, until it is stopped.
#ifndef LAT_TESTS_SUPPORT_NAME_SWAPPER_H_
#define LAT_TESTS_SUPPORT_NAME_SWAPPER_H_

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace lat::testing {

class NameSwapper {
 public:
  // The link leads to `victim` (made beside the name, holding kVictimText).
  explicit NameSwapper(const std::filesystem::path& name);
  ~NameSwapper();
  NameSwapper(const NameSwapper&) = delete;
  NameSwapper& operator=(const NameSwapper&) = delete;

  static constexpr const char* kVictimText = "kept\n";
  const std::filesystem::path& victim() const { return victim_; }
  // Stops the thread; the name then holds whatever was put there last.
  void Stop();
  // The victim as it is now.
  std::string VictimText() const;
  // The names in the folder that are neither the name, the victim nor the swapper's own.
  std::vector<std::string> Strangers() const;

 private:
  void Swap();

  std::filesystem::path name_;
  std::filesystem::path victim_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace lat::testing

#endif  // LAT_TESTS_SUPPORT_NAME_SWAPPER_H_

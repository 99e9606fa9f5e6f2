#include "tests/support/name_swapper.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace lat::testing {
namespace {

constexpr const char* kSwapperPrefix = ".swap-";

}  // namespace

NameSwapper::NameSwapper(const std::filesystem::path& name)
    : name_(name), victim_(name.parent_path() / "victim") {
  std::ofstream(victim_, std::ios::binary) << kVictimText;
  thread_ = std::thread([this] { Swap(); });
}

NameSwapper::~NameSwapper() {
  Stop();
}

void NameSwapper::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void NameSwapper::Swap() {
  const std::string folder = name_.parent_path().string() + "/" + kSwapperPrefix;
  const std::string link = folder + "link", fifo = folder + "fifo", file = folder + "file";
  const std::string name = name_.string();
  for (unsigned round = 0; !stop_; ++round) {
    switch (round % 3) {
      case 0:
        if (symlink(victim_.c_str(), link.c_str()) == 0) rename(link.c_str(), name.c_str());
        break;
      case 1:
        if (mkfifo(fifo.c_str(), 0666) == 0) rename(fifo.c_str(), name.c_str());
        break;
      default:
        if (const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666); fd >= 0) {
          close(fd);
          rename(file.c_str(), name.c_str());
        }
        break;
    }
  }
  for (const std::string& left : {link, fifo, file}) unlink(left.c_str());
}

std::string NameSwapper::VictimText() const {
  std::ifstream in(victim_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> NameSwapper::Strangers() const {
  std::vector<std::string> strangers;
  for (const auto& entry : std::filesystem::directory_iterator(name_.parent_path())) {
    const std::string file = entry.path().filename().string();
    if (entry.path() != name_ && entry.path() != victim_ && file.rfind(kSwapperPrefix, 0) != 0) {
      strangers.push_back(file);
    }
  }
  return strangers;
}

}  // namespace lat::testing

#include "tests/reliability/identity_util.h"

#include <fstream>
#include <iterator>

#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/open.h"
#include "ls_reg/environment.h"
#include "viewer/painter.h"

namespace lat::testing {
namespace {

namespace fs = std::filesystem;

constexpr size_t kControlBytes = 8;  // in front of each seed of the database fuzzer

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

void ResetProcess() {
  ResetLogForTesting();
  ResetEnvironmentForTesting();
  ReadOnlyDatabase() = false;
  Options() = {};
  PaintingNow() = false;
}

std::map<std::string, std::string> SeedDatabases() {
  std::map<std::string, std::string> seeds;
  for (const auto& [name, bytes] : FolderContents(LAT_DATABASE_SEEDS)) {
    seeds[name.ends_with(".pdb") ? name : name + ".pdb"] = bytes.substr(kControlBytes);
  }
  return seeds;
}

std::map<std::string, std::string> FolderContents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = Read(entry.path());
  }
  return files;
}

WorkingFolder::WorkingFolder() : previous_(fs::current_path()) {
  fs::current_path(folder_.path());
}

WorkingFolder::~WorkingFolder() {
  fs::current_path(previous_);
}

void WorkingFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(folder_.path() / name, std::ios::binary) << bytes;
}

}  // namespace lat::testing

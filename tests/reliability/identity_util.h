// Fixtures of the reliability tests: a new process's state, and for those that view databases
// and then find them byte-identical, the seed databases of the fuzzers as files, a working
// folder of their own, and the contents of a whole folder to compare before and after.
#ifndef LAT_TESTS_RELIABILITY_IDENTITY_UTIL_H_
#define LAT_TESTS_RELIABILITY_IDENTITY_UTIL_H_

#include <gtest/gtest.h>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/log_capture.h"

namespace lat::testing {

// The log, the environment, the read-only flag, the engine options and PaintingNow as in a new
// process.
void ResetProcess();

// A new process's state before and after each test.
class FreshProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProcess(); }
  void TearDown() override { ResetProcess(); }
};

// The databases of the database fuzzer's seed corpus (demo.pdb and lenke.pdb, which link to
// each other; both skeletons; damaged files), by file name, without the fuzzer's control bytes.
std::map<std::string, std::string> SeedDatabases();

// Every file of the folder and its bytes.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder);

// A temporary folder that is the working directory while this lives, so that the names of the
// databases and of their links are found there.
class WorkingFolder {
 public:
  WorkingFolder();
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  const std::filesystem::path& path() const { return folder_.path(); }
  void Write(const std::string& name, const std::string& bytes) const;

 private:
  TempFolder folder_;
  std::filesystem::path previous_;
};

}  // namespace lat::testing

#endif  // LAT_TESTS_RELIABILITY_IDENTITY_UTIL_H_

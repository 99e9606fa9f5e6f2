// Each test runs in its own $APPDATA and working directory, with the process state of a new
// process, fixed system facts and a fixed clock; everything is put back afterwards.
#ifndef LAT_TESTS_LS_REG_FIXTURE_UTIL_H_
#define LAT_TESTS_LS_REG_FIXTURE_UTIL_H_

#include <gtest/gtest.h>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"

namespace lat {

namespace fs = std::filesystem;

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::string Read(const fs::path& path);
  static void Write(const fs::path& path, std::string_view text);
  // Sets or (with nullopt) unsets a variable; the old value comes back after the test.
  void SetEnv(const char* name, std::optional<std::string> value);

  // The messages of a log file, without their stamps.
  static std::vector<std::string> LogMessages(const fs::path& log);
  // Turns logging on into root/test.log.
  fs::path LogHere();
  // Settings loaded from a file in the test folder (absent unless written first).
  fs::path SettingsHere();
  void Start(std::vector<std::string> arguments);  // EnvironmentStart as latview would
  // A new process's state of ls_reg and the log, with the fixture's program and system facts.
  void ResetProcess();

  fs::path root_;                      // everything of the test lies below
  fs::path appdata_;                   // $APPDATA
  fs::path work_;                      // the working directory
  fs::path program_;                   // the pretended program file, root/opt/bin/latview
  std::vector<std::string> messages_;  // message boxes, "caption|text"

 private:
  std::map<std::string, std::optional<std::string>> saved_env_;
  fs::path saved_cwd_;
};

}  // namespace lat

#endif  // LAT_TESTS_LS_REG_FIXTURE_UTIL_H_

// Each test of opening runs in its own folder with the state of a new process: its own
// settings file, the log captured, a fixed clock, program path and user.
#ifndef LAT_TESTS_LATAPI_OPEN_FIXTURE_H_
#define LAT_TESTS_LATAPI_OPEN_FIXTURE_H_

#include <gtest/gtest.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/felles.h"
#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/file_system.h"
#include "latapi/open.h"
#include "latapi/records.h"
#include "ls_reg/platform.h"
#include "ls_reg/settings.h"
#include "ls_reg/sysinfo.h"
#include "tests/support/log_capture.h"

namespace lat {

class OpenFixture : public ::testing::Test {
 protected:
  static constexpr const char* kProgram = "/opt/korvella/latview";

  void SetUp() override {
    ResetProcess();
    SetClockForTesting([] { return EncodeDateTime({2026, 12, 24, 13, 4, 5}); });
    SetProgramFilePathForTesting(kProgram);
    UserOverride() = "tester";
    log_.emplace();
  }

  void TearDown() override {
    SetFileSystemForTesting(nullptr);
    SetClockForTesting({});
    log_.reset();
    ResetProcess();
  }

  static void ResetProcess() {
    ResetLogForTesting();
    ResetSettingsForTesting();
    ResetSystemInfoForTesting();
    ResetPlatformForTesting();
    ReadOnlyDatabase() = false;
    Options() = {};
  }

  std::string Path(const std::string& name) const { return folder_.File(name); }

  // Loads settings from a KORVELLA.INI of the given text in the test folder.
  void Settings(const std::string& ini) {
    WriteFile(Path("KORVELLA.INI"), ini);
    IniFileName() = Path("KORVELLA.INI");
    LoadSettings();
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // A file holding only the root record.
  static std::string RootOnly() {
    PointerRecord root = RootRecordImage();
    return std::string(reinterpret_cast<const char*>(root.data()), root.size());
  }

  std::vector<Text> LogMessages() const { return log_->Lines(); }

  bool Logged(const std::string& message) const {
    for (const Text& line : LogMessages()) {
      if (line == message) return true;
    }
    return false;
  }

  template <typename Image>
  static Image ImageAt(const std::string& bytes, int32_t pos) {
    Image image;
    EXPECT_LE(pos + image.size(), bytes.size()) << "record at " << pos;
    if (pos + image.size() <= bytes.size()) {
      std::copy_n(bytes.data() + pos, image.size(), reinterpret_cast<char*>(image.data()));
    }
    return image;
  }

  static PointerRecord RecordAt(const std::string& bytes, int32_t pos) {
    return ImageAt<PointerRecord>(bytes, pos);
  }

  // The name of the record at pos, read through its HeaderLink.
  static Text NameAt(const std::string& bytes, int32_t pos) {
    return ImageAt<HeaderRecord>(bytes, RecordAt(bytes, pos).HeaderLink()).Name();
  }

  testing::TempFolder folder_;
  std::optional<testing::LogCapture> log_;
};

}  // namespace lat

#endif  // LAT_TESTS_LATAPI_OPEN_FIXTURE_H_

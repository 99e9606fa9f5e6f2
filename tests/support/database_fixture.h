// The fixture of the tests of the main window, the toolkit-free form's and the Qt window's:
// databases written into an in-memory file system, a fresh log and runtime environment for
// each test.
#ifndef LAT_TESTS_SUPPORT_DATABASE_FIXTURE_H_
#define LAT_TESTS_SUPPORT_DATABASE_FIXTURE_H_

#include <gtest/gtest.h>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "tests/support/memory_file_system.h"

namespace lat::testing {

// "Data" with n records below it, named R1 to Rn.
Text DataList(int n);

class DatabaseFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  // A fixture that keeps a window or a form drops it first, then calls this.
  void TearDown() override;

  // The positions of the records, in outline order.
  std::vector<int32_t> MakeDatabase(const Text& path, std::string_view outline);
  // Turns the record at pos into a link to the record at target of another file.
  void MakeLink(const Text& path, int32_t pos, const Text& file, int32_t target);

  MemoryFileSystem fs_;  // outlives the form's database
};

}  // namespace lat::testing

#endif  // LAT_TESTS_SUPPORT_DATABASE_FIXTURE_H_

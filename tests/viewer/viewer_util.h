// Fixtures of the viewer's tests: a fresh process state for each test, and small databases
// with definitions, typed values and links to other database files.
#ifndef LAT_TESTS_VIEWER_VIEWER_UTIL_H_
#define LAT_TESTS_VIEWER_VIEWER_UTIL_H_

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "latapi/database_file.h"
#include "latapi/record_builder.h"
#include "latapi/record_codes.h"
#include "latapi/records.h"
#include "tests/support/log_capture.h"
#include "tests/support/memory_file_system.h"
#include "viewer/recording_canvas.h"

namespace lat {

// Readable failures of comparisons of drawn texts.
void PrintTo(const TextCall& call, std::ostream* os);

}  // namespace lat

namespace lat::testing {

// The log, the settings, the engine options, the read-only flag and PaintingNow as in a new
// process, before and after each test.
class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProcess(); }
  void TearDown() override { ResetProcess(); }
  static void ResetProcess();
};

// A subcommand of lattisan: its arguments, where it writes its output and its messages, and
// its exit status.
using Command = int (*)(const std::vector<Text>& args, std::ostream& out, std::ostream& err);

// A command line the subcommand refuses, with its exit status and the whole of its message.
struct ErrorCase {
  const char* name;
  std::vector<Text> args;
  int status;
  const char* message;
};

// The name of a parametrized test of an ErrorCase.
std::string ErrorCaseName(const ::testing::TestParamInfo<ErrorCase>& info);

// One subcommand run on an in-memory file system, installed for the whole test.
template <Command kCommand>
class CommandTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    fs_.Install();
  }

  // Runs the subcommand; out_ and err_ then hold what it wrote.
  int Run(const std::vector<Text>& args) {
    out_.str("");
    err_.str("");
    return kCommand(args, out_, err_);
  }

  // The subcommand ends as error tells, writing its message and no output.
  void ExpectShortMessage(const ErrorCase& error) {
    EXPECT_EQ(Run(error.args), error.status);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), error.message);
  }

  MemoryFileSystem fs_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// The writer of definitions and values, under the names the tests have used: the field types
// written most by short names.
inline constexpr uint16_t kInteger = kIntegerType;
inline constexpr uint16_t kReal = kRealType;
inline constexpr uint16_t kString = kStringType;
inline constexpr uint16_t kYesNo = kYesNoType;
inline constexpr uint16_t kDate = kDateTimeType;
using lat::AddDefinition;
using lat::Field;
using lat::Values;

FieldDefinition HiddenField(std::string_view name, uint16_t type, uint16_t storage);

// lat::AddDataRecord, failing the test when the record cannot be made.
int32_t AddData(DatabaseFile& db, Direction direction, int32_t definition, const Values& values);
// Gives the record at pos the DefinitionLink and DataLink given, nothing else changed.
void SetLinks(DatabaseFile& db, int32_t pos, int32_t definition, int32_t data);
// Makes the record at pos a link (ContentKind 640) to target in file; mode 1 when search is
// not empty.
void MakeLink(DatabaseFile& db, int32_t pos, std::string_view file, int32_t target,
              std::string_view search = {});

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// A program built beside the tests: <build>/bin next to <build>/tests.
std::filesystem::path Program(const std::string& name);

// What a built program wrote and how it ended (-1 when it did not exit).
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// A stream that keeps only the largest piece of output written at once, and the total.
class LargestWrite : public std::streambuf {
 public:
  size_t largest = 0;
  size_t total = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    largest = std::max(largest, static_cast<size_t>(n));
    total += static_cast<size_t>(n);
    return n;
  }
  int_type overflow(int_type c) override {
    return xsputn(nullptr, 1) == 1 ? c : traits_type::eof();
  }
};

// The built programs, run as a user runs them: in a temporary working directory with a
// per-user folder of its own below it, and no input.
class ProgramTest : public ::testing::Test {
 protected:
  Outcome Run(const std::string& program, const std::string& args);
  // The program started with args, past the shell: its standard output on out_fd (which the
  // child keeps open), its messages in err.txt; in_child runs in the child just before the
  // program. The child's process id.
  int Start(const std::string& program, const std::vector<std::string>& args, int out_fd,
            const std::function<void()>& in_child = {});
  std::filesystem::path File(const std::string& name) const { return folder_.path() / name; }

  TempFolder folder_;
};

}  // namespace lat::testing

#endif  // LAT_TESTS_VIEWER_VIEWER_UTIL_H_

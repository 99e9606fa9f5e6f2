#include <utility>

#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/options.h"
#include "latapi/record_builder.h"
#include "latapi/value_walk.h"
#include "latapi/values.h"
#include "ls_reg/environment.h"
#include "ls_reg/platform.h"
#include "tests/support/test_db.h"
#include "tests/viewer/form/form_fixture.h"
#include "viewer/painter.h"

namespace lat::testing {
namespace {

class FakeProgress : public FormProgress {
 public:
  explicit FakeProgress(FakeShell& shell) : shell_(shell) {}
  bool Advance(int64_t done) override {
    shell_.progress_values.push_back(done);
    const int64_t steps = static_cast<int64_t>(shell_.progress_values.size());
    return shell_.cancel_after < 0 || steps < shell_.cancel_after;
  }

 private:
  FakeShell& shell_;
};

}  // namespace

std::unique_ptr<FormProgress> FakeShell::StartProgress(std::string_view label, int64_t) {
  progress_labels.push_back(Text(label));
  return std::make_unique<FakeProgress>(*this);
}

std::optional<Text> FakeShell::Next(std::deque<std::optional<Text>>& answers) {
  if (answers.empty()) return std::nullopt;
  std::optional<Text> answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

Text DataList(int n) {
  Text outline = "Data\n";
  for (int i = 1; i <= n; ++i) outline += "  R" + Dec(i) + "\n";
  return outline;
}

void FormTest::SetUp() {
  ResetLogForTesting();
  ResetEnvironmentForTesting();
  PaintingNow() = false;
  fs_.Install();
}

void FormTest::TearDown() {
  form_.reset();
  PasswordsShown() = false;
  ResetEnvironmentForTesting();
  ReadOnlyDatabase() = false;
}

std::vector<int32_t> FormTest::MakeDatabase(const Text& path, std::string_view outline) {
  DatabaseFile db;
  EXPECT_TRUE(AttachNewDatabase(db, path));
  return BuildTree(db, outline);
}

void FormTest::MakeLink(const Text& path, int32_t pos, const Text& file, int32_t target) {
  DatabaseFile db;
  ASSERT_TRUE(AttachExistingDatabase(db, path));
  db.Datapointer.Load(pos);
  StoreLink(db, file, target, "");
}

DeskForm& FormTest::Start(std::vector<Text> arguments) {
  Arguments() = std::move(arguments);
  form_.reset();
  form_ = std::make_unique<DeskForm>(shell_);
  form_->FormCreate();
  form_->FormShow();
  return *form_;
}

}  // namespace lat::testing

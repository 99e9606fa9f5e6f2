#include <utility>

#include "ls_reg/platform.h"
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

void FormTest::SetUp() {
  DatabaseFixture::SetUp();
  PaintingNow() = false;
}

void FormTest::TearDown() {
  form_.reset();
  DatabaseFixture::TearDown();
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

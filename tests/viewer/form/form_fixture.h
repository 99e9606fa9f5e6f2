// The main window's behaviour without a toolkit: a DeskForm on a shell that records what the
// form asked of it, over databases written into an in-memory file system.
#ifndef LAT_TESTS_VIEWER_FORM_FORM_FIXTURE_H_
#define LAT_TESTS_VIEWER_FORM_FORM_FIXTURE_H_

#include <gtest/gtest.h>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "tests/support/database_fixture.h"
#include "viewer/form/desk_form.h"
#include "viewer/form/form_shell.h"
#include "viewer/recording_canvas.h"

namespace lat::testing {

// Answers the form's questions from queues the test fills, and keeps the latest of what the
// form showed.
class FakeShell : public FormShell {
 public:
  Canvas& PaintCanvas() override { return canvas; }
  void Invalidate() override { ++invalidated; }
  void SetScrollBar(const ScrollBarState& state) override { bar = state; }
  void SetStatusText(std::string_view text) override { status = text; }
  void SetBreadcrumb(const std::vector<Text>& names) override { crumbs = names; }
  void SetCaption(std::string_view c, std::string_view title) override {
    caption = c;
    application_title = title;
  }
  void SetBusy(bool busy) override { busy_depth += busy ? 1 : -1; }
  void ShowMessage(std::string_view caption, std::string_view text) override {
    messages.push_back(Text(caption) + ": " + Text(text));
  }
  // Answered from answers (No when empty), after before_answer has run.
  bool Confirm(std::string_view caption, std::string_view text) override {
    messages.push_back(Text(caption) + ": " + Text(text));
    if (before_answer) before_answer();
    const bool yes = !answers.empty() && answers.front();
    if (!answers.empty()) answers.pop_front();
    return yes;
  }
  void SetClipboardText(std::string_view utf8) override { clipboard = utf8; }
  std::optional<Text> AskForDatabase() override { return Next(chosen_files); }
  std::optional<Text> AskForNewFile(std::string_view, std::string_view suggested,
                                    std::string_view) override {
    suggested_names.push_back(Text(suggested));
    return Next(chosen_files);
  }
  std::unique_ptr<FormProgress> StartProgress(std::string_view label, int64_t total) override;
  // Characters and lines grow with the text as the window's font does, about.
  void SetTextSize(int32_t pixels) override {
    text_size = pixels;
    canvas.SetTextMetrics((pixels * 7 + 5) / 11, pixels + 2);
  }
  void ShowDetails(const RecordDetails& details) override { details_title = details.title; }
  void MarkDetailField(const DetailField* field) override {
    marked = field ? std::optional<DetailField>(*field) : std::nullopt;
    ++marks;
  }

  RecordingCanvas canvas;
  int invalidated = 0;
  ScrollBarState bar;
  Text status;
  std::vector<Text> crumbs;
  Text caption;
  Text application_title;
  int busy_depth = 0;
  std::vector<Text> messages;
  std::string clipboard;
  std::deque<std::optional<Text>> chosen_files;  // the answers of the file dialogs
  std::deque<bool> answers;                      // of the questions
  std::function<void()> before_answer;
  std::vector<Text> suggested_names;
  // The progress shown: its label and every value, and after how many steps to stop (-1 never).
  std::vector<Text> progress_labels;
  std::vector<int64_t> progress_values;
  int64_t cancel_after = -1;
  int32_t text_size = 11;
  Text details_title;
  std::optional<DetailField> marked;  // the field marked last
  int marks = 0;

 private:
  static std::optional<Text> Next(std::deque<std::optional<Text>>& answers);
};

class FormTest : public DatabaseFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new form, created as the program creates it with these arguments.
  DeskForm& Start(std::vector<Text> arguments);

  int32_t CursorPos() { return form_->Database().Datapointer.Current.Pos(); }
  const ViewState& View() { return form_->View(); }
  // The y of the middle of screen row r (row 0 is the header).
  static int32_t RowY(int r) { return r * 13 + 6; }
  // x in the margin zone from "00" up to "0000", and right of the margin.
  static constexpr int32_t kSecondZone = 20;
  static constexpr int32_t kText = 200;

  FakeShell shell_;
  std::unique_ptr<DeskForm> form_;
};

}  // namespace lat::testing

#endif  // LAT_TESTS_VIEWER_FORM_FORM_FIXTURE_H_

// The window's file menu: opening another database (by the dialog, the recent list or a drop),
// exporting the shown list and checking the file, each long task with a progress that can be
// stopped.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "data/file_check.h"
#include "data/list_table.h"
#include "data/output_file.h"
#include "data/tree_walk.h"
#include "latapi/open.h"
#include "viewer/form/desk_form.h"
#include "viewer/form/recent_files.h"

namespace lat {
namespace {

// Progress is shown, and the user's stop seen, every this many records.
constexpr int64_t kProgressEvery = 256;
// Problems a check shows in its message; the summary counts them all.
constexpr size_t kShownProblems = 20;

// The name of the file without its folder and suffix: the start of an export's name.
Text StemOf(const Text& file) {
  const size_t slash = file.rfind('/');
  Text stem = slash == Text::npos ? file : file.substr(slash + 1);
  const size_t point = stem.rfind('.');
  if (point != Text::npos && point > 0) stem.resize(point);
  return stem;
}

// The folder part of a file's name with its last separator, empty for a name without one: the
// save dialog opens beside the database.
Text FolderOf(const Text& file) {
  const size_t slash = file.find_last_of(kPlatformNames == NameRules::kWindows ? "/\\" : "/");
  return slash == Text::npos ? Text() : file.substr(0, slash + 1);
}

// What the subcommands write for a terminal (UTF-8) as a text of the system.
Text FromCommand(std::string_view utf8) {
  return W(utf8);
}

}  // namespace

// The cursor goes back where it was, and the next paint loads the definition of the rows again,
// since the task may have loaded others.
DeskForm::Task::Task(DeskForm& form) : form_(form), position_(form.db_.Datapointer.Current.Pos()) {
  form_.task_running_ = true;
}

DeskForm::Task::~Task() {
  if (form_.db_.IsOpen()) {
    form_.db_.Datapointer.Load(position_);
    form_.view_.ShownDefinition = ~form_.db_.Datapointer.Current.DefinitionLink();
  }
  form_.task_running_ = false;
  if (form_.layout_pending_) {
    form_.layout_pending_ = false;
    form_.vis();
  }
}

void DeskForm::OpenDatabase(std::string_view given) {
  if (task_running_) return;
  if (db_.IsOpen()) Close(db_);
  started_empty_ = false;                     // a file that cannot be opened is said to be so
  const Text name = DatabaseFileName(given);  // a name too long is refused whole by Open
  Open(db_, name);
  history_ = LinkHistory{};
  message_.clear();
  shell_.SetCaption("Korvella Lattisan Viewer(" + name + ")", name);
  if (db_.IsOpen()) RememberRecentFile(name);
  vis();
}

void DeskForm::FileOpen() {
  if (task_running_) return;
  if (const std::optional<Text> chosen = shell_.AskForDatabase()) OpenDatabase(*chosen);
}

std::vector<Text> DeskForm::RecentFiles() const {
  return ReadRecentFiles();
}

void DeskForm::OpenRecent(size_t index) {
  const std::vector<Text> files = ReadRecentFiles();
  if (index < files.size()) OpenDatabase(files[index]);
}

void DeskForm::DropFiles(const std::vector<Text>& files) {
  if (!files.empty()) OpenDatabase(files.front());
}

// Neither the database shown nor one a link was followed from, and nothing but a plain file;
// otherwise said so under caption.
bool DeskForm::OutputAllowed(const Text& caption, const Text& chosen) {
  std::string_view refused = ProtectedOutput(chosen, db_.FileName);
  for (const LinkOrigin& origin : history_.origins()) {
    if (refused.empty()) refused = ProtectedOutput(chosen, origin.file);
  }
  if (!refused.empty()) {
    shell_.ShowMessage(caption, FromCommand(refused));
    return false;
  }
  if (const Text why = NotAnOutputFile(chosen); !why.empty()) {
    shell_.ShowMessage(caption, W("Kan ikke skrive til ") + chosen + ": " + why);
    return false;
  }
  return true;
}

void DeskForm::ExportList(ExportFormat format) {
  if (task_running_ || !db_.IsOpen()) return;
  const Text caption = W("Eksporter listen");
  const std::string_view extension = format == ExportFormat::kJson ? "json" : "csv";
  const std::optional<Text> chosen = shell_.AskForNewFile(
      caption, FolderOf(db_.FileName) + StemOf(db_.FileName) + "." + Text(extension), extension);
  if (!chosen) return;
  message_.clear();
  if (!OutputAllowed(caption, *chosen)) return;
  std::ofstream file(ToPlatform(*chosen), std::ios::binary | std::ios::trunc);
  if (!file) {
    shell_.ShowMessage(caption, W("Kan ikke skrive til ") + *chosen);
    return;
  }
  TableEnd end;
  {
    Task task(*this);
    std::unique_ptr<FormProgress> progress =
        shell_.StartProgress(W("Eksporterer listen ..."), 2 * int64_t{view_.RowCount});
    end = WriteListTable(db_, db_.Datapointer.Current.Pos(), format, file, [&](int64_t done) {
      return done % kProgressEvery != 0 || progress->Advance(done);
    });
    file.close();
  }
  if (end == TableEnd::kStopped || !file) {
    std::error_code ignored;
    std::filesystem::remove(ToPlatform(*chosen), ignored);  // no half a table left behind
  }
  if (end == TableEnd::kStopped) {
    message_ = W("Eksporten ble avbrutt");
  } else if (!file) {
    shell_.ShowMessage(caption, W("Skrivingen til ") + *chosen + W(" mislyktes"));
  } else if (end == TableEnd::kListCut) {
    shell_.ShowMessage(caption, W("Listen kunne ikke leses hel; tabellen i ") + *chosen +
                                    W(" slutter der (se Sjekk databasen)"));
  } else {
    message_ = W("Listen er eksportert til ") + *chosen;
  }
  Shown();
}

void DeskForm::CheckDatabase() {
  if (task_running_ || !db_.IsOpen()) return;
  message_.clear();  // the answer of an earlier find or back is no longer the news
  std::vector<std::string> shown;
  int64_t problems = 0;
  int64_t visited = 0;
  bool stopped = false;
  {
    Task task(*this);
    std::unique_ptr<FormProgress> progress =
        shell_.StartProgress(W("Sjekker databasen ..."), db_.RecordLimit());
    FileCheck check(db_, [&](const std::string& line) {
      if (shown.size() < kShownProblems) shown.push_back(line);
    });
    if (check.Start()) {
      TreeWalk walk(db_, 0);
      walk.OnRefused([&](const RefusedLink& link) { check.Refused(link); });
      for (int64_t n = 1; !stopped && walk.Next(); ++n) {
        check.Visit(walk.record(), walk.arrival());
        stopped = n % kProgressEvery == 0 && !progress->Advance(n);
      }
    }
    if (!stopped) check.Finish();
    problems = check.problems();
    visited = check.visited();
  }
  if (stopped) {
    message_ = W("Sjekken ble avbrutt");
    Shown();
    return;
  }
  check_summary_ = FromCommand(CheckSummary(visited, problems));
  if (problems > static_cast<int64_t>(shown.size())) {
    check_summary_ += W("\n... og ") + Dec(problems - static_cast<int64_t>(shown.size())) +
                      W(" til (se lattisan check)");
  }
  check_lines_.clear();
  for (const std::string& line : shown) check_lines_.push_back(FromCommand(line));
  shell_.ShowCheckResults(check_summary_, check_lines_);
  Shown();
}

Text DeskForm::CheckReport() const {
  Text text = check_summary_;
  for (const Text& line : check_lines_) text += "\n" + line;
  return text;
}

// A problem's line begins with the position of the record it was found at.
void DeskForm::GoToCheckLine(size_t index) {
  if (index >= check_lines_.size()) return;
  const Text& line = check_lines_[index];
  const size_t colon = line.find(':');
  if (colon == Text::npos || colon == 0) return;
  GoTo("@" + line.substr(0, colon));
}

void DeskForm::CopyCheckReport() {
  shell_.SetClipboardText(ToUtf8(CheckReport()));
}

void DeskForm::SaveCheckReport() {
  if (task_running_ || !db_.IsOpen()) return;
  const Text caption = W("Lagre sjekken");
  const std::optional<Text> chosen = shell_.AskForNewFile(
      caption, FolderOf(db_.FileName) + StemOf(db_.FileName) + "-sjekk.txt", "txt");
  if (!chosen || !OutputAllowed(caption, *chosen)) return;
  std::ofstream file(ToPlatform(*chosen), std::ios::binary | std::ios::trunc);
  file << ToUtf8(CheckReport()) << '\n';
  file.close();
  if (!file) {
    shell_.ShowMessage(caption, W("Skrivingen til ") + *chosen + W(" mislyktes"));
    return;
  }
  message_ = W("Sjekken er lagret i ") + *chosen;
  Shown();
}

}  // namespace lat

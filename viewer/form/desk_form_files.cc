// The window's file menu: opening another database (by the dialog, the recent list or a drop),
// exporting the shown list and checking the file, each long task with a progress that can be
// stopped.
#include <ostream>
#include <string>

#include "data/file_check.h"
#include "data/list_table.h"
#include "data/new_file.h"
#include "data/output_file.h"
#include "data/output_stream.h"
#include "data/recovered_file.h"
#include "data/recovery.h"
#include "data/tree_walk.h"
#include "data/workbook.h"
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

// The go-on of a task that reports no count of its own: every call one step.
std::function<bool()> Steps(FormProgress& progress) {
  return [&progress, done = int64_t{0}]() mutable { return progress.Advance(++done); };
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

std::vector<Text> DeskForm::ShownFiles() const {
  std::vector<Text> files = {db_.FileName};
  for (const LinkOrigin& origin : history_.origins()) files.push_back(origin.file);
  return files;
}

void DeskForm::ProtectShownFiles(NewFile& file) const {
  for (const Text& shown : ShownFiles()) file.ProtectFilesOf(shown);
}

// Neither the database shown nor one a link was followed from, and nothing but a plain file;
// otherwise said so under caption.
bool DeskForm::MayWrite(const Text& caption, const Text& chosen) {
  std::string_view refused;
  for (const Text& shown : ShownFiles()) {
    if (refused.empty()) refused = ProtectedOutput(chosen, shown);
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
  const std::string_view extension = format == ExportFormat::kJson   ? "json"
                                     : format == ExportFormat::kXlsx ? "xlsx"
                                                                     : "csv";
  const std::optional<Text> chosen = shell_.AskForNewFile(
      caption, FolderOf(db_.FileName) + StemOf(db_.FileName) + "." + Text(extension), extension);
  if (!chosen) return;
  message_.clear();
  if (!MayWrite(caption, *chosen)) return;
  TableEnd end;
  std::string failure;  // UTF-8
  {
    // Written beside the name and put in its place only whole: a stopped or failed export
    // leaves the file that was there as it was, and no temporary file while its message shows.
    NewFile file(*chosen, true);
    ProtectShownFiles(file);
    if (!file.Create()) {
      shell_.ShowMessage(caption, W("Kan ikke skrive til ") + *chosen + ": " + W(file.error()));
      return;
    }
    Task task(*this);
    std::unique_ptr<FormProgress> progress =
        shell_.StartProgress(W("Eksporterer listen ..."), 2 * int64_t{view_.RowCount});
    const auto tick = [&](int64_t done) {
      return done % kProgressEvery != 0 || progress->Advance(done);
    };
    const int32_t pos = db_.Datapointer.Current.Pos();
    if (format == ExportFormat::kXlsx) {
      // The workbook's writer opens the new file by its name.
      end = WriteWorkbook(db_, pos, format, FromPlatform(file.temporary()), ToUtf8(StemOf(*chosen)),
                          tick, &failure);
    } else {
      DescriptorOutput buffer(file.fd());
      std::ostream sink(&buffer);
      end = WriteListTable(db_, pos, format, sink, tick);
      sink.flush();
      if (buffer.error() != 0) failure = WriteFailureText(buffer.error());
    }
    if (end == TableEnd::kSinkFailed && failure.empty()) failure = "skrivingen mislyktes";
    if (failure.empty() && end != TableEnd::kStopped && !file.Publish()) failure = file.error();
  }
  if (end == TableEnd::kStopped) {
    message_ = W("Eksporten ble avbrutt");
  } else if (!failure.empty()) {
    shell_.ShowMessage(caption, W("Skrivingen til ") + *chosen + W(" mislyktes: ") + W(failure));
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
  if (!chosen || !MayWrite(caption, *chosen)) return;
  // Written beside the name and put in its place only whole, as an export is.
  std::string failure;  // UTF-8
  {
    NewFile file(*chosen, true);
    ProtectShownFiles(file);
    if (file.Create()) {
      DescriptorOutput buffer(file.fd());
      std::ostream sink(&buffer);
      sink << ToUtf8(CheckReport()) << '\n';
      sink.flush();
      if (buffer.error() != 0) failure = WriteFailureText(buffer.error());
      if (failure.empty() && !file.Publish()) failure = file.error();
    } else {
      failure = file.error();
    }
  }
  if (!failure.empty()) {
    shell_.ShowMessage(caption, W("Skrivingen til ") + *chosen + W(" mislyktes: ") + W(failure));
    return;
  }
  message_ = W("Sjekken er lagret i ") + *chosen;
  Shown();
}

void DeskForm::RecoverDatabase() {
  if (task_running_ || !db_.IsOpen()) return;
  const Text caption = W("Gjenopprett databasen");
  const std::optional<Text> chosen = shell_.AskForNewFile(
      caption, FolderOf(db_.FileName) + StemOf(db_.FileName) + W("-gjenopprettet.pdb"), "pdb");
  if (!chosen) return;
  message_.clear();
  if (!MayWrite(caption, *chosen)) return;
  NewFile file(*chosen, true);  // the dialog asked before an existing file is replaced
  ProtectShownFiles(file);
  std::string error;
  Recovery recovery;
  bool stopped = false;
  if (file.Create()) {
    Task task(*this);
    std::unique_ptr<FormProgress> progress = shell_.StartProgress(
        W("Gjenoppretter databasen ..."), 4 * (int64_t{db_.RecordLimit()} / 1024 + 1));
    const std::function<bool()> go_on = Steps(*progress);
    stopped = !recovery.Run(db_, {}, go_on) ||
              (!WriteRecoveredFile(db_, recovery, file.fd(), go_on, &error) && error.empty());
    if (!stopped && error.empty() && !file.Publish()) error = file.error();
  } else {
    error = file.error();
  }
  if (stopped) {
    message_ = W("Gjenopprettingen ble avbrutt");
  } else if (!error.empty()) {
    shell_.ShowMessage(caption, W("Kan ikke skrive til ") + *chosen + ": " + FromCommand(error));
  } else if (shell_.Confirm(caption, W("Gjenopprettet ") +
                                         Dec(static_cast<int64_t>(recovery.records().size())) +
                                         W(" poster til ") + *chosen + ", " +
                                         Dec(recovery.scanned()) +
                                         W(" av dem funnet ved å lete i filen.\n\nÅpne den nå?"))) {
    OpenDatabase(*chosen);
    return;
  }
  Shown();
}

}  // namespace lat

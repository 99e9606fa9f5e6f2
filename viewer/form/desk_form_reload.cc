// The form's Oppdater: the file read again after another program changed it, the list and the
// selection kept where they still are.
#include "latapi/database_file.h"
#include "latapi/open.h"
#include "latapi/records.h"
#include "viewer/form/desk_form.h"
#include "viewer/list_index.h"

namespace lat {
namespace {

// What the open file is now: its identity, or where the system gives none its size alone.
bool FileStateOf(DatabaseFile& db, FileIdentity* state) {
  if (IdentityOf(db, state)) return true;
  int64_t size = 0;
  if (!db.IsOpen() || db.RawFile() == nullptr || db.RawFile()->Size(&size) != 0) return false;
  *state = FileIdentity{};
  state->size = size;
  return true;
}

}  // namespace

// A view-only start stays view-only; a reload never creates the file.
void DeskForm::Reload() {
  if (task_running_ || !db_.IsOpen()) return;
  const Text file = db_.FileName;
  const OpenPolicy policy =
      db_.Policy == OpenPolicy::kViewOnly ? OpenPolicy::kViewOnly : OpenPolicy::kExistingOnly;
  const int32_t pos = db_.Datapointer.Current.Pos();
  const int32_t top = view_.TopRow;
  Close(db_);
  Open(db_, file, policy);
  message_.clear();
  noted_file_.clear();
  NoteFileIdentity();
  if (!db_.IsOpen()) return vis();
  Datapointer& cursor = db_.Datapointer;
  const int32_t start = cursor.Current.Pos();
  const bool kept = pos >= 0 && pos <= db_.FileSize() - kPointerRecordSize &&
                    cursor.Load(pos) == 0 && cursor.Current.HasMagic() &&
                    cursor.Current.Pos() == pos;
  if (!kept) cursor.Load(start);
  vis();
  // The rows shown as before, when the selection is still among them.
  if (kept && top != view_.TopRow && top <= view_.SelectedRow &&
      view_.SelectedRow < top + view_.VisibleRows && top < view_.RowCount) {
    view_.TopRow = top;
    PaintBox1Paint();
  }
  message_ =
      kept ? W("Filen er lest på nytt") : W("Filen er lest på nytt; posten fins ikke lenger");
  Shown();
}

void DeskForm::NoteFileIdentity() {
  if (!db_.IsOpen() || noted_file_ == db_.FileName) return;
  if (FileStateOf(db_, &noted_identity_)) noted_file_ = db_.FileName;
}

// Said once for each change: the size or the times of the file are not the ones of its open.
void DeskForm::CheckFileChanged() {
  if (task_running_ || !db_.IsOpen()) return;
  if (noted_file_ != db_.FileName) return NoteFileIdentity();
  FileIdentity now;
  if (!FileStateOf(db_, &now) || now == noted_identity_ || now == offered_identity_) return;
  offered_identity_ = now;
  message_ = W("Filen er endret av et annet program. Trykk F5 for å lese den på nytt.");
  Shown();
}

}  // namespace lat

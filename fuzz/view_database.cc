#include "fuzz/view_database.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/textfil.h"
#include "data/file_check.h"
#include "data/recovered_file.h"
#include "data/recovery.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/process_folder.h"
#include "latapi/database_file.h"
#include "latapi/open.h"
#include "latapi/scan.h"
#include "tests/support/memory_file_system.h"
#include "viewer/cli/check.h"
#include "viewer/cli/convert.h"
#include "viewer/cli/exit_status.h"
#include "viewer/cli/export.h"
#include "viewer/cli/info.h"
#include "viewer/cli/tree.h"
#include "viewer/form/record_details.h"
#include "viewer/form/record_find.h"
#include "viewer/form/row_cells.h"
#include "viewer/grid_canvas.h"
#include "viewer/keys.h"
#include "viewer/painter.h"

namespace lat::fuzz {

const char kViewedName[] = "fuzz.pdb";

namespace {

constexpr int32_t kClicks = 3;
constexpr uint8_t kKeys = 10;  // the ViewKeys

// Remembers whether anything asked for a new file.
class ViewingFileSystem : public testing::MemoryFileSystem {
 public:
  int32_t CreateNew(const Text& name, std::unique_ptr<File>* file) override {
    created = true;
    return MemoryFileSystem::CreateNew(name, file);
  }
  bool created = false;
};

// The x of a click: the parent disc, the sub-list disc, the row itself, or anywhere.
int32_t ClickX(uint8_t code) {
  switch (code % 4) {
    case 0:
      return 1;
    case 1:
      return 3;
    case 2:
      return 10;
    default:
      return code;
  }
}

void View(DatabaseFile& db, const uint8_t* control) {
  GridCanvas canvas(3 + ((control[0] >> 1) & 31));
  ViewState view;
  LinkHistory history;
  LayoutRows(db, view, canvas);
  PaintRows(db, view, canvas);
  for (int32_t i = 0; i < kClicks; ++i) {
    const uint8_t code = control[1 + 2 * i];
    history.Click(db, view, canvas, ClickX(code), control[2 + 2 * i]);
    if ((code >> 2) < kKeys) history.Press(db, view, canvas, static_cast<ViewKey>(code >> 2));
  }
  if (db.IsOpen()) {
    const int32_t at = db.Datapointer.Current.Pos();
    const RecordDetails details = DescribeCurrentRecord(db);
    HexDumpText(details.pointer);
    HexDumpText(details.data);
    RowCellsOfCurrent(db, view, canvas);
    HeaderCellsOfCurrent(db, view, canvas);
    FindInTree(db, at, FoldedForFind("a"), static_cast<FindDirection>(control[7] & 1),
               [](int64_t) { return true; });
    db.Datapointer.Load(at);
  }
  view.TopRow = view.RowCount > 0 ? control[7] % view.RowCount : 0;
  PaintRows(db, view, canvas);
  history.GoBack(db, view, canvas);
  Check(!PaintingNow(), "a paint ends with PaintingNow off");
  ScanForString(db, db.Datapointer.ReadHeader());
  ScanForString(db, "Data");
  Check(db.PositionStack.Count == 0, "every saved cursor position is taken back");
}

// The commands of `lattisan` that read a whole file.
void RunCommand(const uint8_t* control) {
  std::ostringstream out, err;
  switch (control[0] >> 6) {
    case 0:
      TreeCommand({kViewedName}, out, err);
      break;
    case 1:
      CheckCommand({kViewedName}, out, err);
      break;
    case 2:
      InfoCommand({kViewedName}, out, err);
      break;
    default:
      if ((control[7] & 2) == 0) {
        ExportCommand({kViewedName, "--format", "json"}, out, err);
      } else {
        // The one output a command makes on the disk.
        static const ProcessFolder folder("convert");
        ConvertCommand({kViewedName, folder.File("out.sqlite"), "--force"}, out, err);
      }
  }
}

// What recover makes of the file, written in memory: a new database that check finds sound.
void Recover(testing::MemoryFileSystem& fs) {
  std::string written;
  {
    DatabaseFile db;
    Open(db, kViewedName, OpenPolicy::kViewOnly);
    if (!db.IsOpen()) return;
    Recovery recovery;
    recovery.Run(db);
    std::string error;
    const bool ok = WriteRecoveredFile(
        db, recovery,
        [&](const void* bytes, size_t n) {
          written.append(static_cast<const char*>(bytes), n);
          return true;
        },
        {}, &error);
    Check(ok, "recover writes its new file");
    Close(db);
  }
  const Text name = "recovered.pdb";
  fs.SetContents(name, written);
  std::ostringstream out, err;
  if (CheckCommand({name}, out, err) != kExitOk) {
    // Only what recover takes over as it stands may be named again (kValuesPastBlock): every
    // line but the summary, the last, names one.
    std::istringstream lines(out.str());
    std::vector<std::string> problems;
    for (std::string line; std::getline(lines, line);) problems.push_back(line);
    if (!problems.empty()) problems.pop_back();
    Check(!problems.empty(), "what recover writes passes check");
    for (const std::string& line : problems) {
      Check(line.find(kValuesPastBlock) != std::string::npos ||
                line.find(kParentNotFound) != std::string::npos,
            "what recover writes passes check");
    }
  }
  fs.Remove(name);
}

}  // namespace

void ViewDatabase(const uint8_t* control, const std::string& bytes) {
  ViewingFileSystem fs;
  fs.SetContents(kViewedName, bytes);
  fs.Install();
  // The log is composed but held in memory: no file name is ever set.
  ResetLogForTesting();
  Log().LogToFile = true;
  Log().VerboseLogging = (control[0] & 1) != 0;
  {
    DatabaseFile db;
    Open(db, kViewedName, OpenPolicy::kViewOnly);
    View(db, control);
    Close(db);
  }
  RunCommand(control);
  Check(fs.writes() == 0, "viewing writes nothing");
  Check(fs.Contents(kViewedName) == bytes, "viewing leaves the file byte-identical");
  Check(!fs.created, "viewing creates no file");
  Recover(fs);
  ResetLogForTesting();
}

}  // namespace lat::fuzz

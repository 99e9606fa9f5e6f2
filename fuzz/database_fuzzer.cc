// Any bytes as a database file, viewed the way the programs view one: opened with every write
// refused, laid out and painted on the character grid, clicked through, keys pressed, scrolled,
// back along a followed link, searched, the selected record described as the details pane
// shows it, its row's cells taken as a tooltip does, a find through the tree, and then read by
// one of the commands of `lattisan`; last, recovered into a new database that check must find
// sound. The file must come out byte-identical and nothing else may be created.
//
// Input: 8 control bytes, then the file.
//   0      bit 0 verbose logging; bits 1 to 5 the height of the grid; bits 6, 7 the command
//   1..6   three clicks, each a margin zone (and a key pressed after it) and a screen row
//   7      the row scrolled to at the end
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "common/textfil.h"
#include "data/recovered_file.h"
#include "data/recovery.h"
#include "fuzz/fuzz_check.h"
#include "latapi/database_file.h"
#include "latapi/open.h"
#include "latapi/scan.h"
#include "tests/support/memory_file_system.h"
#include "viewer/cli/check.h"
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

namespace lat {
namespace {

constexpr size_t kControlBytes = 8;
constexpr int32_t kClicks = 3;
constexpr uint8_t kKeys = 10;  // the ViewKeys
const Text kName = "fuzz.pdb";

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
  fuzz::Check(!PaintingNow(), "a paint ends with PaintingNow off");
  ScanForString(db, db.Datapointer.ReadHeader());
  ScanForString(db, "Data");
  fuzz::Check(db.PositionStack.Count == 0, "every saved cursor position is taken back");
}

// The commands of `lattisan` that read a whole file.
void RunCommand(uint8_t which) {
  std::ostringstream out, err;
  switch (which % 4) {
    case 0:
      TreeCommand({kName}, out, err);
      break;
    case 1:
      CheckCommand({kName}, out, err);
      break;
    case 2:
      InfoCommand({kName}, out, err);
      break;
    default:
      ExportCommand({kName, "--format", "json"}, out, err);
  }
}

// What recover makes of the file, written in memory and checked.
void Recover(testing::MemoryFileSystem& fs) {
  std::string written;
  {
    DatabaseFile db;
    Open(db, kName, OpenPolicy::kViewOnly);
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
    fuzz::Check(ok, "recover writes its new file");
    Close(db);
  }
  const Text name = "recovered.pdb";
  fs.SetContents(name, written);
  std::ostringstream out, err;
  fuzz::Check(CheckCommand({name}, out, err) == kExitOk, "what recover writes passes check");
  fs.Remove(name);
}

}  // namespace
}  // namespace lat

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lat;
  if (size < kControlBytes) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + kControlBytes,
                          size - kControlBytes);
  ViewingFileSystem fs;
  fs.SetContents(kName, bytes);
  fs.Install();
  // The log is composed but held in memory: no file name is ever set.
  ResetLogForTesting();
  Log().LogToFile = true;
  Log().VerboseLogging = (data[0] & 1) != 0;
  {
    DatabaseFile db;
    Open(db, kName, OpenPolicy::kViewOnly);
    View(db, data);
    Close(db);
  }
  RunCommand(data[0] >> 6);
  fuzz::Check(fs.writes() == 0, "viewing writes nothing");
  fuzz::Check(fs.Contents(kName) == bytes, "viewing leaves the file byte-identical");
  fuzz::Check(!fs.created, "viewing creates no file");
  Recover(fs);
  ResetLogForTesting();
  return 0;
}

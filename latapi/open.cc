#include "latapi/open.h"

#include <unistd.h>
#include <algorithm>
#include <memory>
#include <vector>

#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"
#include "latapi/file_system.h"
#include "latapi/io_errors.h"
#include "latapi/records.h"
#include "latapi/scan.h"
#include "latapi/skeleton.h"
#include "ls_reg/paths.h"
#include "ls_reg/settings.h"

namespace lat {
namespace {

bool IsAbsoluteName(std::string_view name) {
#ifdef _WIN32
  return name.front() == '\\' || name.front() == '/' || (name.size() > 1 && name[1] == ':');
#else
  return name.front() == '/';
#endif
}

constexpr int32_t kFileNotFound = 2;
constexpr int32_t kAccessDenied = 5;
constexpr int32_t kNotOpen = 103;
constexpr int32_t kBackupPiece = 8193;

void Verbose(std::string_view line) {
  if (Log().VerboseLogging) WriteLog(line);
}

// Every place that reports does so only while the log is written.
void Report(DatabaseFile& db, int32_t code_position, std::string_view task) {
  if (Log().LogToFile) db.ReportError(code_position, task);
}

// Books the result of a step that is reported whatever its outcome; true on success.
bool Step(DatabaseFile& db, int32_t code, int32_t code_position, std::string_view task) {
  db.LastError = code;
  if (code != 0) ++Log().ErrorCount;
  Report(db, code_position, task);
  return code == 0;
}

Text CodeText(int32_t code) {
  return Dec(code) + " " + IoErrorTexts(code);
}

// A database reached through a link is opened for reading only: it is never written.
AccessMode ExistingFileAccess(const DatabaseFile& db) {
  const bool read_only = ReadOnlyDatabase() || db.Policy != OpenPolicy::kAsSettingsSay;
  return read_only ? AccessMode::kReadOnly : AccessMode::kReadWrite;
}

// A name that no file of this system can have is refused whole: cut, or cut at a NUL by the
// system, it would name another file.
int32_t NameProblem(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return kNameHoldsNul;
  if (name.size() > kMaxFileNameLength) return kNameTooLong;
  return 0;
}

bool MayBackUp(const DatabaseFile& db) {
  return Options().CreateBackup && db.FileName.find(".backup") == Text::npos &&
         Files().FileExists(db.FileName);
}

// Reads the options of "LATTISAN-SERVER" as the policy lets them be, backing up on the way.
void ReadOptions(DatabaseFile& db, OpenPolicy policy) {
  bool existing_only = policy != OpenPolicy::kAsSettingsSay;
  EngineOptions& options = Options();
  options.CreateBackup = IniReadBool("CreateBackup") && !existing_only;
  if (MayBackUp(db)) MakeBackup(db);
  WriteLog("LATAPI: Database filename is set to " + db.FileName);
  options.AutoCreateDatabase = IniReadBool("AutoCreateDatabase") && !existing_only;
  if (options.AutoCreateDatabase) Verbose("LATAPI: AutoCreate Database enabled.");
  // Read-only, once chosen, stays the access mode of the process: nothing sets it back.
  if (IniReadBool("ReadOnlyDatabase") || policy == OpenPolicy::kViewOnly) {
    ReadOnlyDatabase() = true;
  }
  if (ReadOnlyDatabase()) Verbose("LATAPI: Database is READONLY.");
  options.AutoCreateRecords = IniReadInteger("AutoCreateRecords");
}

// Every member anew. A file still attached (an Open without Close) is let go, so that a failed
// Open leaves nothing to read.
void Prepare(DatabaseFile& db) {
  if (db.IsOpen()) db.Detach()->Close();
  db.HeaderBuffer.Owner = &db;
  db.HeaderBuffer.Capacity = 256;
  db.AltHeaderBuffer.Owner = &db;
  db.Datapointer.Current.Clear();
  db.Datapointer.Owner = &db;
  db.Datapointer.LastDirection = 0;
  db.DefinitionBuffer.Release();
  db.LastError = 0;
  db.WritesRefused = false;
  db.PositionStack = {};
}

bool OpenExistingFile(DatabaseFile& db) {
  Verbose("LATAPI: trying to open database");
  std::unique_ptr<File> file;
  db.LastError = Files().OpenExisting(db.FileName, ExistingFileAccess(db), &file);
  if (db.LastError == 0) {
    Verbose("LATAPI: database opened with no errors");
  } else {
    ++Log().ErrorCount;
    WriteLog("LATAPI: ERROR opening file. System reported error: " + CodeText(db.LastError));
    if (db.LastError != kAccessDenied) return false;
    WriteLog("LATAPI: trying to open database in Read Only Mode");
    db.LastError = Files().OpenExisting(db.FileName, AccessMode::kReadOnly, &file);
    if (db.LastError != 0) {
      WriteLog("LATAPI: retry opening file ERROR:" + CodeText(db.LastError));
      return false;
    }
    WriteLog("LATAPI: Success opening file.");
    ReadOnlyDatabase() = true;
  }
  db.Attach(std::move(file));
  Report(db, 6, "open database");
  return true;
}

// The root goes to the file directly: a read-only database still receives it.
bool CreateDatabaseFile(DatabaseFile& db) {
  if (!Options().AutoCreateDatabase) {
    WriteLog("LATAPI: Did NOT creating database " + db.FileName);
    return false;
  }
  WriteLog("LATAPI: creating file " + db.FileName);
  std::unique_ptr<File> file;
  if (!Step(db, Files().CreateNew(db.FileName, &file), 7, "create database")) return false;
  PointerRecord root = RootRecordImage();
  int32_t done = 0;
  int32_t code = file->Write(0, root.data(), kPointerRecordSize, &done);
  db.BytesDone = done;
  if (!Step(db, code, 8, "write in database")) {
    file->Close();
    return false;
  }
  db.Attach(std::move(file));
  return true;
}

// Only a file whose root carries the magic is written, and only by what the policy allows. A
// root with nothing below it takes the skeleton when the file is that root and no more; any
// other such file is shown as it is. A root that could not be read (the read of Init just
// before) is no root to judge by.
void SettleWrites(DatabaseFile& db) {
  const PointerRecord& root = db.Datapointer.Current;
  const bool root_read = db.LastError == 0 && db.BytesDone == kPointerRecordSize;
  int64_t size = 0;
  const bool bare_root = root_read && db.RawFile()->Size(&size) == 0 &&
                         size == kPointerRecordSize && root.Length() == kPointerRecordSize;
  db.WritesRefused = db.Policy != OpenPolicy::kAsSettingsSay || !root_read;
  if (root_read && !root.HasMagic()) {
    ++Log().WarningCount;
    WriteLog("LATAPI: WARNING: the root record of " + db.FileName +
             " lacks the magic; the file is read, never written");
    db.WritesRefused = true;
  } else if (root_read && root.Down() == 0 && !bare_root) {
    db.WritesRefused = true;  // nothing of this system's below the root: not ours to fill
  }
}

bool WantsSkeleton(const DatabaseFile& db) {
  return !db.WritesRefused && !ReadOnlyDatabase() && db.Datapointer.Current.Down() == 0;
}

// Copies the source in pieces; false (reported) when a piece fails.
bool CopyPieces(DatabaseFile& db, File& source, File& backup) {
  std::vector<uint8_t> piece(kBackupPiece);
  for (int64_t at = 0;; at += kBackupPiece) {
    int32_t read = 0;
    int32_t written = 0;
    int32_t code = source.Read(at, piece.data(), kBackupPiece, &read);
    if (code == 0 && read > 0) code = backup.Write(at, piece.data(), read, &written);
    if (code != 0) {
      db.LastError = code;
      Report(db, 3, "write error");
      ++Log().ErrorCount;
      return false;
    }
    if (read < kBackupPiece) return true;
  }
}

}  // namespace

void Open(DatabaseFile& db, std::string_view name, OpenPolicy policy) {
  SelectSection("LATTISAN-SERVER");
  Verbose("LATAPI: Verbose logging enabled.");
  db.FileName = Text(name);
  db.Policy = policy;
  ReadOptions(db, policy);
  ResetSection();
  Prepare(db);
  if (int32_t problem = NameProblem(db.FileName); problem != 0) {
    db.LastError = problem;
    ++Log().ErrorCount;
    WriteLog("LATAPI: ERROR opening file. System reported error: " + CodeText(problem));
    return;
  }
  // Anything at the name, a dangling link too, is opened or refused, never created anew.
  bool opened = Files().NameTaken(db.FileName) ? OpenExistingFile(db) : CreateDatabaseFile(db);
  if (!opened) return;
  if (const int64_t size = db.FileSize(); size > kMaxFileSize) {
    ++Log().WarningCount;
    WriteLog("LATAPI: WARNING: " + db.FileName + " holds " + Dec(size) +
             " bytes, more than positions reach; only the first " + Dec(kMaxFileSize) +
             " are read");
  }
  db.Datapointer.Init(&db);
  SettleWrites(db);
  if (WantsSkeleton(db)) BuildSkeleton(db, Options().AutoCreateRecords == 0);
  if (ScanForString(db, "Data") > 0) db.Datapointer.MoveRight();
}

void OpenAttached(DatabaseFile& db, std::unique_ptr<File> file, std::string_view name) {
  db.FileName = Text(name);
  db.Policy = OpenPolicy::kViewOnly;
  Prepare(db);
  db.Attach(std::move(file));
  db.Datapointer.Init(&db);
  db.WritesRefused = true;
}

Text OpenFailureText(const DatabaseFile& db) {
  const int32_t code = db.LastError != 0 ? db.LastError : kFileNotFound;
  const Text& reason = IoErrorTexts(code);
  return W("Kan ikke åpne databasen ") + db.FileName + ": " +
         (reason.empty() ? "feilkode " + Dec(code) : reason);
}

void Close(DatabaseFile& db) {
  db.HeaderBuffer.Owner = nullptr;
  db.Datapointer.Done();
  if (db.DefinitionBuffer.DefinitionsLoaded) db.DefinitionBuffer.Release();
  WriteLog("LATAPI: closing file " + db.FileName);
  std::unique_ptr<File> file = db.Detach();
  db.LastError = file ? file->Close() : kNotOpen;
  if (db.LastError != 0) ++Log().ErrorCount;
  Report(db, 11, "closing database");
}

int32_t FollowLink(DatabaseFile& db) {
  DatabaseLink link;  // stays zero where the record's data ends
  ReadData(db, link.data(), kDatabaseLinkSize);
  uint32_t mode = link.LinkFlags() & 127;
  OpenPolicy policy =
      db.Policy == OpenPolicy::kViewOnly ? OpenPolicy::kViewOnly : OpenPolicy::kExistingOnly;
  const Text name = LinkedFileName(db.FileName, link.LinkFile());
  Close(db);
  Open(db, name, policy);
  if (!db.IsOpen()) return 0;  // nothing to position in
  if (mode == 0) {
    db.Datapointer.Load(link.TargetPos());
  } else if (!link.SearchText().empty()) {
    ScanForString(db, link.SearchText());
  }
  return 0;
}

// The copy is written to a new file and renamed over the backup: whatever stands at the
// backup's name (a link, say) is replaced, never written through.
void MakeBackup(DatabaseFile& db) {
  std::unique_ptr<File> source;
  std::unique_ptr<File> backup;
  if (!Step(db, Files().OpenExisting(db.FileName, ExistingFileAccess(db), &source), 1,
            "creating backupfile (reset)")) {
    return;
  }
  const Text backup_name = db.FileName + ".backup";
  const Text fresh_name = backup_name + ".~" + Dec(static_cast<int32_t>(::getpid()));
  if (!Step(db, Files().CreateNew(fresh_name, &backup), 2, "creating backupfile (rewrite)")) {
    source->Close();
    return;
  }
  if (!CopyPieces(db, *source, *backup)) {
    source->Close();
    backup->Close();
    Files().Remove(fresh_name);
    return;
  }
  int32_t code = source->Close();
  const int32_t backup_closed = backup->Close();
  if (code == 0) code = backup_closed;
  if (code == 0) code = Files().Rename(fresh_name, backup_name);
  if (code != 0) Files().Remove(fresh_name);
  Step(db, code, 4, "closing file");
}

Text TooLargeText(const Text& name, int64_t size) {
  return W("Databasen ") + name + W(" er på ") + Dec(size) +
         W(" byte, mer enn formatet tillater (posisjonene er 32-biters); bare de første ") +
         Dec(kMaxFileSize) + W(" byte leses");
}

// Links were written on Windows, with "\" between the parts; there the name is used as stored.
Text LocalFileName(std::string_view stored) {
  Text name(stored);
#ifndef _WIN32
  std::replace(name.begin(), name.end(), '\\', '/');
#endif
  return name;
}

Text LinkedFileName(std::string_view holder, std::string_view stored) {
  Text name = LocalFileName(stored);
  const Text folder = FolderPart(holder);
  if (name.empty() || IsAbsoluteName(name) || folder.empty()) return name;
  // Joined, a name may grow past what this system opens: then only the name as written can be
  // meant.
  Text beside = folder + name;
  return NameProblem(beside) == 0 && Files().FileExists(beside) ? beside : name;
}

}  // namespace lat

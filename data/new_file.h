// A file written under a temporary name in the folder of its final name and given that name only
// when it is complete, so that no half file ever stands under it. A signal that ends the process
// meanwhile (SIGINT, SIGTERM, SIGHUP, SIGXFSZ) removes the temporary file first. Nothing is written
// through a symbolic link: one at the final name is replaced, not followed. The file is made in one
// step where nothing stands (a link, FIFO or device put at its name meanwhile is never opened) and
// written through its descriptor, so that what is swapped in at the final name before the rename
// is replaced, never written through nor waited on.
#ifndef LAT_DATA_NEW_FILE_H_
#define LAT_DATA_NEW_FILE_H_

#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "data/output_file.h"

namespace lat {

// Whether anything, a dangling link included, stands at path.
bool PathTaken(const Text& path);
// Why what stands at path is no file a new one may replace: a folder, FIFO, device or socket,
// in the words of the I/O errors. Empty when nothing stands there, or a regular file or a
// symbolic link does (the link is replaced, not what it leads to).
std::string NotReplaceable(const Text& path);

// A name in the platform's bytes, as the command line gave it: not turned into a text and back.
struct PlatformName {
  std::string bytes;
};

class NewFile {
 public:
  // replace: the file may take the place of one that stands at the final name.
  NewFile(const Text& path, bool replace) : path_(ToPlatform(path)), replace_(replace) {}
  NewFile(PlatformName path, bool replace) : path_(std::move(path.bytes)), replace_(replace) {}
  // Removes the temporary file unless it was published.
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // The file at `name` (links followed) is never replaced: when what stands at the final name
  // is that file by device and inode, Publish fails with reason.
  void Protect(const Text& name, std::string reason) {
    protected_.emplace_back(ToPlatform(name), std::move(reason));
  }
  // Protects what ProtectedFiles names for a command reading `database`.
  void ProtectFilesOf(const Text& database) {
    for (const auto& [file, reason] : ProtectedFiles(database)) Protect(file, std::string(reason));
  }

  // Makes the empty temporary file, with the mode a new file of the user gets. False, with the
  // reason in error(), when it cannot be made.
  bool Create();
  // The temporary file's name as SQLite's open takes it: the system's bytes, UTF-8 on Windows.
  const std::string& temporary() const { return temporary_; }
  // The descriptor of the temporary file for its writer, open until Publish; -1 before Create.
  int fd() const { return fd_; }
  // Puts the temporary file, written (and closed, by a writer that opened it by its name) on
  // disk and under the final name, with the permissions of a regular file it replaces. False,
  // with the reason in error(), when that cannot be done (without replace: when something has
  // come to stand at the final name meanwhile; a protected file stands there); the temporary
  // file is removed.
  bool Publish();
  const std::string& error() const { return error_; }

 private:
  bool Fail(int error_number);
  bool Fail(std::string reason);
  // Why what stands at the final name may not be replaced; empty when it may.
  std::string Refused() const;

  std::string path_;  // the platform's name
  bool replace_;
  std::vector<std::pair<std::string, std::string>> protected_;  // platform's name, reason
  std::string temporary_;
  int slot_ = -1;  // of the temporary name, for the signal handler
  int fd_ = -1;
  std::string error_;
};

}  // namespace lat

#endif  // LAT_DATA_NEW_FILE_H_

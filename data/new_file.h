// A file written under a temporary name in the folder of its final name and given that name only
// when it is complete, so that no half file ever stands under it. A signal that ends the process
// meanwhile (SIGINT, SIGTERM, SIGHUP) removes the temporary file first. Nothing is written through
// a symbolic link: one at the final name is replaced, not followed.
#ifndef LAT_DATA_NEW_FILE_H_
#define LAT_DATA_NEW_FILE_H_

#include <string>

#include "common/text.h"

namespace lat {

// Whether anything, a dangling link included, stands at path.
bool PathTaken(const Text& path);
// Why what stands at path is no file a new one may replace: a folder, FIFO, device or socket,
// in the words of the I/O errors. Empty when nothing stands there, or a regular file or a
// symbolic link does (the link is replaced, not what it leads to).
std::string NotReplaceable(const Text& path);

class NewFile {
 public:
  // replace: the file may take the place of one that stands at the final name.
  NewFile(const Text& path, bool replace);
  // Removes the temporary file unless it was published.
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Makes the empty temporary file, with the mode a new file of the user gets. False, with the
  // reason in error(), when it cannot be made.
  bool Create();
  // The temporary file's name as SQLite's open takes it: the system's bytes, UTF-8 on Windows.
  const std::string& temporary() const { return temporary_; }
  // Puts the temporary file, written and closed by its writer, on disk and under the final
  // name, with the permissions of a regular file it replaces. False, with the reason in error(),
  // when that cannot be done (without replace: when something has come to stand at the final name
  // meanwhile); the temporary file is removed.
  bool Publish();
  const std::string& error() const { return error_; }

 private:
  bool Fail(int error_number);
  bool Fail(std::string reason);

  std::string path_;  // the system's name
  bool replace_;
  std::string temporary_;
  int slot_ = -1;  // of the temporary name, for the signal handler
  int fd_ = -1;
  std::string error_;
};

}  // namespace lat

#endif  // LAT_DATA_NEW_FILE_H_

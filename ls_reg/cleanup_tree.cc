// The recursive part of the clean-up on a POSIX system.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

#include "common/textfil.h"
#include "ls_reg/cleanup.h"
#include "ls_reg/platform.h"

namespace lat {
namespace {

int& RemovalFault() {
  static int fault = 0;
  return fault;
}

// unlinkat, or the fault a test asked for.
int RemoveAt(int parent_fd, const char* name, int flags) {
  if (RemovalFault() != 0) {
    errno = RemovalFault();
    return -1;
  }
  return ::unlinkat(parent_fd, name, flags);
}

// The walk works on open folders and names within them (openat, unlinkat), so that a folder
// swapped for a link while it runs leads nowhere: a link is removed as such, never entered.
// Paths are the platform's bytes, as the enumeration gives them; the log gets their text.

// The names first, so that deleting never disturbs the enumeration.
std::vector<std::string> EntryNames(int folder_fd) {
  std::vector<std::string> names;
  int fd = ::dup(folder_fd);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!dir) {
    if (fd >= 0) ::close(fd);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

// A folder of the user's own that they may not write to is made writable, so that it can be
// emptied; a file's own mode never stops its removal here, so files keep theirs.
void MakeEmptiable(int folder_fd) {
  struct stat st {};
  if (::fstat(folder_fd, &st) != 0 || st.st_uid != RunningUserId()) return;
  if ((st.st_mode & S_IRWXU) != S_IRWXU) ::fchmod(folder_fd, (st.st_mode & 07777) | S_IRWXU);
}

void DeleteBelow(int folder_fd, const std::string& folder);

void DeleteFolder(int parent_fd, const std::string& name, const std::string& folder) {
  int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    DeleteBelow(fd, folder);
    ::close(fd);
  }
  if (RemoveAt(parent_fd, name.c_str(), AT_REMOVEDIR) != 0) {
    WriteLog("FEIL: kan ikke slette mappen " + FromPlatform(folder));
  }
}

void DeleteFile(int parent_fd, const std::string& name, const std::string& path) {
  if (Log().VerboseLogging) WriteLog("Sletter " + FromPlatform(path));
  if (RemoveAt(parent_fd, name.c_str(), 0) != 0) {
    WriteLog("FEIL: kan ikke slette filen " + FromPlatform(path));
  }
}

// Only the user's own entries are removed; another's, and all below it, stay as they are.
void DeleteBelow(int folder_fd, const std::string& folder) {
  BusyCursor busy;
  if (Log().VerboseLogging) WriteLog("Sletter mappen " + FromPlatform(folder));
  MakeEmptiable(folder_fd);
  for (const std::string& name : EntryNames(folder_fd)) {
    std::string path = folder + name;
    struct stat st {};
    if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone
    if (st.st_uid != RunningUserId()) {
      if (Log().VerboseLogging)
        WriteLog("Sletter ikke " + FromPlatform(path) + W(" (eies av en annen bruker)"));
    } else if (S_ISDIR(st.st_mode)) {
      DeleteFolder(folder_fd, name, path + "/");
    } else {
      DeleteFile(folder_fd, name, path);
    }
  }
}

std::string WithoutSeparator(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

void DeleteTree(std::string_view folder_view, std::string_view root_view) {
  std::string folder = ToPlatform(folder_view);
  int fd =
      ::open(WithoutSeparator(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DeleteBelow(fd, folder);
  ::close(fd);
  if (folder != ToPlatform(root_view) && RemoveAt(AT_FDCWD, folder.c_str(), AT_REMOVEDIR) != 0) {
    WriteLog("FEIL: kan ikke slette mappen " + Text(folder_view));
  }
}

void SetRemovalFaultForTesting(int error_number) {
  RemovalFault() = error_number;
}

}  // namespace lat

#include "data/output_file.h"

#include <filesystem>

#include "common/native_file.h"
#include "common/textfil.h"
#include "latapi/io_errors.h"
#include "ls_reg/settings.h"

namespace lat {
namespace {

// The same file, or the same place once every link and ".." in the part that exists is resolved:
// a file that is not there yet may be created there later by the program itself.
bool SamePlace(const Text& a_text, const Text& b_text) {
  namespace fs = std::filesystem;
  if (a_text.empty() || b_text.empty()) return false;
  const fs::path a = PlatformPath(a_text);
  const fs::path b = PlatformPath(b_text);
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  auto resolved = [](const fs::path& path) {
    std::error_code ignored;
    return fs::weakly_canonical(fs::absolute(path, ignored), ignored);
  };
  return resolved(a) == resolved(b);
}

}  // namespace

std::vector<std::pair<Text, std::string_view>> ProtectedFiles(const Text& database) {
  return {{database, "utfilen er selve databasen"},
          {IniFileName(), "utfilen er innstillingsfilen"},
          {LogFileName(), "utfilen er loggfilen"}};
}

std::string_view ProtectedOutput(const Text& output, const Text& database) {
  for (const auto& [file, reason] : ProtectedFiles(database)) {
    if (SamePlace(output, file)) return reason;
  }
  return {};
}

Text NotAnOutputFile(const Text& output) {
  using std::filesystem::file_type;
  std::error_code ignored;
  switch (std::filesystem::symlink_status(PlatformPath(output), ignored).type()) {
    case file_type::none:  // the open that follows tells why
    case file_type::not_found:
    case file_type::regular:
      return {};
    case file_type::symlink:
      return "Er en symbolsk lenke, ikke en vanlig fil";
    case file_type::directory:
      return IoErrorTexts(kIsFolder);
    case file_type::fifo:
      return IoErrorTexts(kIsFifo);
    case file_type::socket:
      return IoErrorTexts(kIsSocket);
    default:
      return IoErrorTexts(kIsDevice);
  }
}

}  // namespace lat

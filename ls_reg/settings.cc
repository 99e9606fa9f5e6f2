#include "ls_reg/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <string>

#include "common/textfil.h"
#include "ls_reg/ini_file.h"
#include "ls_reg/paths.h"
#include "ls_reg/platform.h"
#include "ls_reg/replace_file.h"

namespace lat {
namespace {

constexpr size_t kSectionLength = 63;
constexpr size_t kTextLength = 255;  // names and values

struct SettingsState {
  Text file_name = "KORVELLA.INI";
  IniFile ini;
  bool loaded = false;
  bool whole = false;  // read to its end: only then may it be written back
  SettingsOrigin origin = SettingsOrigin::kPerUser;
  std::string saved;  // the settings as the file holds them, written out
  Text section = "STANDARD";
  int32_t open_fault = 0;
};

SettingsState& State() {
  static SettingsState state;
  return state;
}

// The file's bytes, or why they were not taken: empty when it was read whole or is absent.
struct FileText {
  std::string bytes;
  Text refusal;
};

Text TooLarge() {
  return W("større enn ") + Dec(static_cast<int64_t>(kMaxSettingsBytes)) + " byte";
}

// At most kMaxSettingsBytes; a file that turns out longer is refused, not cut.
Text ReadBounded(int fd, std::string* bytes) {
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "feil " + Dec(errno);
    if (n == 0) return Text();
    if (bytes->size() + static_cast<size_t>(n) > kMaxSettingsBytes) return TooLarge();
    bytes->append(buffer, static_cast<size_t>(n));
  }
}

// Why an open file is not one to read settings from; empty when it is.
Text Refusal(const struct stat& st, SettingsOrigin origin) {
  if (!S_ISREG(st.st_mode)) return "ikke en vanlig fil";
  if (origin == SettingsOrigin::kWorkingDirectory && st.st_uid != RunningUserId()) {
    return "eid av en annen bruker";
  }
  if (st.st_size > static_cast<off_t>(kMaxSettingsBytes)) return TooLarge();
  return Text();
}

// Opened without blocking, so that a FIFO or a device at the name never holds the program up.
FileText ReadSettingsFile(const Text& path, SettingsOrigin origin) {
  FileText file;
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  if (origin == SettingsOrigin::kWorkingDirectory) flags |= O_NOFOLLOW;
  errno = State().open_fault;
  int fd = errno == 0 ? ::open(ToPlatform(path).c_str(), flags) : -1;
  if (fd < 0) {
    if (errno != ENOENT) file.refusal = errno == ELOOP ? "en symbolsk lenke" : "feil " + Dec(errno);
    return file;
  }
  struct stat st {};
  file.refusal = ::fstat(fd, &st) != 0 ? "feil " + Dec(errno) : Refusal(st, origin);
  if (file.refusal.empty()) file.refusal = ReadBounded(fd, &file.bytes);
  ::close(fd);
  return file;
}

std::optional<Text> Lookup(std::string_view key) {
  return State().ini.Find(State().section, Cut(key, kTextLength));
}

}  // namespace

Text& IniFileName() {
  return State().file_name;
}

void LoadSettings(SettingsOrigin origin) {
  SettingsState& state = State();
  FileText file = ReadSettingsFile(state.file_name, origin);
  state.whole = file.refusal.empty();
  state.ini = IniFile::Parse(state.whole ? file.bytes : std::string());
  state.saved = state.ini.Serialize();
  state.origin = origin;
  state.loaded = true;
  if (!state.whole) {
    WriteLog("ADVARSEL: innstillingsfilen " + state.file_name + " kan ikke leses (" + file.refusal +
             ") og blir ikke lagret.");
  }
}

bool SettingsReadWhole() {
  return State().whole;
}

void ReleaseSettings() {
  State().ini = IniFile();
  State().loaded = false;
  State().whole = false;
}

bool SaveSettings() {
  SettingsState& state = State();
  const Text& name = state.file_name;
  if (!state.loaded || !state.whole || WritesNothing() || IsMarkedReadOnly(name)) return true;
  std::string data = state.ini.Serialize();
  if (data == state.saved) return true;
  AtLink at_link = state.origin == SettingsOrigin::kWorkingDirectory ? AtLink::kReplaceLink
                                                                     : AtLink::kReplaceTarget;
  int32_t code = ReplaceFile(name, data, at_link);
  if (code == 0) {
    state.saved = std::move(data);
    return true;
  }
  WriteLog("FEIL: kan ikke lagre filen " + name + " (" + Dec(code) + ")");
  return false;
}

bool IsMarkedReadOnly(std::string_view path) {
  struct stat st {};
  return ::stat(ToPlatform(path).c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

void SetSettingsOpenFaultForTesting(int32_t error_number) {
  State().open_fault = error_number;
}

void SelectSection(std::string_view name) {
  State().section = Cut(name, kSectionLength);
}

void ResetSection() {
  State().section = "STANDARD";
}

const Text& CurrentSection() {
  return State().section;
}

bool IniReadBool(std::string_view key) {
  return IniReadInteger(key) != 0;
}

Text IniReadString(std::string_view key) {
  return Cut(Lookup(key).value_or(""), kTextLength);
}

int32_t IniReadInteger(std::string_view key) {
  Text value = Lookup(key).value_or("");
  const char* begin = value.data();
  if (!value.empty() && value[0] == '+' && value.substr(1, 1) != "-") ++begin;
  int32_t number = 0;
  auto [end, error] = std::from_chars(begin, value.data() + value.size(), number);
  bool whole = error == std::errc() && end == value.data() + value.size();
  return whole ? number : 0;
}

void IniWriteString(std::string_view key, std::string_view value) {
  State().ini.Set(State().section, Cut(key, kTextLength), Cut(value, kTextLength));
}

void ResetSettingsForTesting() {
  State() = SettingsState{};
  SetReplaceWriteFaultForTesting(0);
}

}  // namespace lat

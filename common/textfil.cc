#include "common/textfil.h"

#include <sys/stat.h>
#include <cerrno>
#include <iostream>

#include "common/felles.h"

namespace lat {
namespace {

struct LogFile {
  LogState state;
  Text file_name;
  std::vector<Text> held;  // stamped lines waiting for the file name
  MessageHook message_hook;
};

LogFile& Instance() {
  static LogFile log;
  return log;
}

int32_t Store(int32_t code) {
  Log().LastIoResult = code;
  return code;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool FileExists(const Text& name) {
  struct stat st {};
  return ::stat(ToPlatform(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int32_t Open(TextFileHandle& handle, std::string_view name, const char* mode,
             std::string_view failure_text) {
  handle.name = Text(name);
  handle.file = std::fopen(ToPlatform(handle.name).c_str(), mode);
  int32_t code = handle.file ? 0 : (errno ? errno : EIO);
  if (code != 0) {
    ShowMessage(W("FEIL"), Text(failure_text) + Text(name) + "  (" + Dec(code) + ")");
  }
  return Store(code);
}

}  // namespace

LogState& Log() {
  return Instance().state;
}

void ResetLogForTesting() {
  auto hook = std::move(Instance().message_hook);
  Instance() = LogFile{};
  Instance().message_hook = std::move(hook);
}

const Text& LogFileName() {
  return Instance().file_name;
}

void SetLogFileName(std::string_view name) {
  LogFile& log = Instance();
  log.file_name = Text(name);
  std::vector<Text> held = std::move(log.held);
  log.held.clear();
  if (log.file_name.empty() || !log.state.LogToFile) return;
  for (const Text& line : held) AppendLine(log.file_name, line);
}

void SetMessageHook(MessageHook hook) {
  Instance().message_hook = std::move(hook);
}

void ShowMessage(std::string_view caption, std::string_view text) {
  if (Instance().message_hook) {
    Instance().message_hook(caption, text);
    return;
  }
  std::cerr << ToUtf8(caption) << ": " << ToUtf8(text) << '\n';
}

int32_t OpenAppend(TextFileHandle& handle, std::string_view name) {
  static const Text kText = W("Feil under åpning av ");
  return Open(handle, name, "ab", kText);
}

int32_t CreateNew(TextFileHandle& handle, std::string_view name) {
  static const Text kText = W("Feil under oppretting av ny fil: ");
  return Open(handle, name, "wb", kText);
}

int32_t WriteTextLine(TextFileHandle& handle, std::string_view text) {
  if (!handle.file) return Store(EBADF);
  errno = 0;
  bool ok = std::fwrite(text.data(), 1, text.size(), handle.file) == text.size() &&
            std::fwrite("\r\n", 1, 2, handle.file) == 2;
  return Store(ok ? 0 : (errno ? errno : EIO));
}

int32_t CloseText(TextFileHandle& handle) {
  int32_t code = 0;
  if (!handle.file) {
    code = EBADF;
  } else if (std::fclose(handle.file) != 0) {
    code = errno ? errno : EIO;
  }
  handle.file = nullptr;
  if (code != 0) ShowMessage(W("FEIL"), W("Feil under lukking av fil"));
  return Store(code);
}

int32_t AppendLine(std::string_view name, std::string_view text) {
  TextFileHandle handle;
  if (FileExists(Text(name))) {
    OpenAppend(handle, name);
  } else {
    CreateNew(handle, name);
  }
  WriteTextLine(handle, text);
  return CloseText(handle);
}

int32_t WriteLog(std::string_view message) {
  LogFile& log = Instance();
  if (!log.state.LogToFile) return -1;
  Text line = StampText(Now()) + " " + Text(message);
  int32_t result = 0;
  if (log.file_name.empty()) {
    log.held.push_back(std::move(line));
  } else {
    result = AppendLine(log.file_name, line);
  }
  if (StartsWith(message, "ERROR:") || StartsWith(message, "FEIL:")) ++log.state.ErrorCount;
  if (StartsWith(message, "WARNING:") || StartsWith(message, "ADVARSEL:")) {
    ++log.state.WarningCount;
  }
  return result;
}

void ClearLog() {
  static const Text kCleared = W(" LOGGFIL TØMT (TextFile.ClearLog).");
  TextFileHandle handle;
  CreateNew(handle, LogFileName());
  WriteTextLine(handle, StampText(Now()) + kCleared);
  CloseText(handle);
  Log().ErrorCount = 0;
}

}  // namespace lat

#include "common/textfil.h"

#include <iostream>

#include "common/felles.h"
#include "common/native_file.h"

namespace lat {
namespace {

struct LogFile {
  LogState state;
  Text file_name;
  std::vector<Text> held;  // stamped lines waiting for the file name
  MessageHook message_hook;
  bool failure_reported = false;  // a log that cannot be written is reported once a run
  int32_t close_fault = 0;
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

// The message of a failed step: shown at once, or (with a place for it) kept for the caller,
// so that the log can report its first failure and no more.
void Fail(std::string_view text, Text* failure) {
  if (failure == nullptr) {
    ShowMessage(W("FEIL"), text);
  } else if (failure->empty()) {
    *failure = Text(text);
  }
}

int32_t Open(TextFileHandle& handle, std::string_view name, bool append,
             std::string_view failure_text, Text* failure) {
  handle.name = Text(name);
  int32_t code = OpenNativeFile(name, append, &handle.file);
  if (code != 0) Fail(Text(failure_text) + Text(name) + "  (" + Dec(code) + ")", failure);
  return Store(code);
}

int32_t OpenToAppend(TextFileHandle& handle, std::string_view name, Text* failure) {
  static const Text kText = W("Feil under åpning av ");
  return Open(handle, name, true, kText, failure);
}

int32_t OpenEmptied(TextFileHandle& handle, std::string_view name, Text* failure) {
  static const Text kText = W("Feil under oppretting av ny fil: ");
  return Open(handle, name, false, kText, failure);
}

int32_t Close(TextFileHandle& handle, Text* failure) {
  int32_t code = CloseNativeFile(handle.file);
  if (code == 0) code = Instance().close_fault;
  handle.file = nullptr;
  if (code != 0) Fail(W("Feil under lukking av fil"), failure);
  return Store(code);
}

// One line appended; the message of the first step that failed goes to failure.
int32_t Append(std::string_view name, std::string_view text, Text* failure) {
  TextFileHandle handle;
  if (IsRegularFile(name)) {
    OpenToAppend(handle, name, failure);
  } else {
    OpenEmptied(handle, name, failure);
  }
  WriteTextLine(handle, text);
  return Close(handle, failure);
}

// The first failure of the log in a run is shown and counted as one error; later ones only
// leave their code in LastIoResult, so that a full disk cannot raise a message per line.
void ReportLogFailure(const Text& failure) {
  LogFile& log = Instance();
  if (failure.empty() || log.failure_reported) return;
  log.failure_reported = true;
  ++log.state.ErrorCount;
  ShowMessage(W("FEIL"), failure);
}

int32_t AppendToLog(std::string_view line) {
  Text failure;
  int32_t code = Append(Instance().file_name, line, &failure);
  ReportLogFailure(failure);
  return code;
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
  for (const Text& line : held) AppendToLog(line);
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
  return OpenToAppend(handle, name, nullptr);
}

int32_t CreateNew(TextFileHandle& handle, std::string_view name) {
  return OpenEmptied(handle, name, nullptr);
}

int32_t WriteTextLine(TextFileHandle& handle, std::string_view text) {
  if (!handle.file) return Store(CloseNativeFile(nullptr));
  ClearStreamError();
  bool ok = std::fwrite(text.data(), 1, text.size(), handle.file) == text.size() &&
            std::fwrite("\r\n", 1, 2, handle.file) == 2;
  return Store(ok ? 0 : StreamError());
}

int32_t CloseText(TextFileHandle& handle) {
  return Close(handle, nullptr);
}

int32_t AppendLine(std::string_view name, std::string_view text) {
  Text failure;
  int32_t code = Append(name, text, &failure);
  if (!failure.empty()) ShowMessage(W("FEIL"), failure);
  return code;
}

int32_t WriteLog(std::string_view message) {
  LogFile& log = Instance();
  if (!log.state.LogToFile) return -1;
  Text line = StampText(Now()) + " " + Text(message);
  int32_t result = 0;
  if (log.file_name.empty()) {
    log.held.push_back(std::move(line));
  } else {
    result = AppendToLog(line);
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
  Text failure;
  OpenEmptied(handle, LogFileName(), &failure);
  WriteTextLine(handle, StampText(Now()) + kCleared);
  Close(handle, &failure);
  Log().ErrorCount = 0;
  ReportLogFailure(failure);
}

void SetTextCloseFaultForTesting(int32_t error_number) {
  Instance().close_fault = error_number;
}

}  // namespace lat

#include "ls_reg/platform.h"

#include <windows.h>  // before the other headers of the system, which need its macros

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "common/wide_text.h"
#include "ls_reg/platform_parts.h"

namespace lat {

Text SystemProgramFilePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return Text();
    if (n < path.size()) return FromWide(std::wstring_view(path.data(), n));
    path.resize(path.size() * 2);  // cut to fit: ask again with more room
  }
}

Text EnvironmentValue(const char* name) {
  const std::wstring wide_name = WideText(name);
  DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (needed == 0) return Text();
  std::wstring value(needed, L'\0');
  DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
  if (length == 0 || length >= needed) return Text();
  value.resize(length);
  return FromWide(value);
}

// The process's own command line when argv is that of this process; argv itself otherwise.
ProgramArguments::ProgramArguments(int argc, char** argv) {
  int wide_count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &wide_count);
  if (wide && wide_count == argc) {
    for (int i = 0; i < wide_count; ++i) texts_.push_back(FromWide(wide[i]));
  } else {
    texts_.assign(argv, argv + argc);
  }
  if (wide) LocalFree(wide);
  PointAtTexts();
}

namespace {

UINT& ConsoleCodePage() {
  static UINT code_page = 0;
  return code_page;
}

// The console keeps its code page after the program: it gets its own back at the end.
void RestoreConsoleCodePage() {
  if (ConsoleCodePage() != 0) SetConsoleOutputCP(ConsoleCodePage());
}

}  // namespace

void PrepareStandardStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const UINT code_page = GetConsoleOutputCP();
  if (code_page != 0 && code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    ConsoleCodePage() = code_page;
    std::atexit(RestoreConsoleCodePage);
  }
}

void ResetSystemPlatformForTesting() {}  // Windows keeps no facts of its own

}  // namespace lat

// Runs the built programs through the shell, as a user would.
#include <sys/wait.h>
#include <cstdlib>

#include "tests/viewer/viewer_util.h"

namespace lat::testing {

std::filesystem::path Program(const std::string& name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / name;
}

Outcome ProgramTest::Run(const std::string& program, const std::string& args) {
  const std::filesystem::path& dir = folder_.path();
  const std::string command = "cd '" + dir.string() + "' && APPDATA='" +
                              (dir / "appdata").string() + "' '" + Program(program).string() +
                              "' " + args + " >out.txt 2>err.txt </dev/null";
  const int raw = std::system(command.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.out = ReadFile(dir / "out.txt");
  outcome.err = ReadFile(dir / "err.txt");
  return outcome;
}

}  // namespace lat::testing

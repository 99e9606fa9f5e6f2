// Runs the built programs through the shell, as a user would.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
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

int ProgramTest::Start(const std::string& program, const std::vector<std::string>& args, int out_fd,
                       const std::function<void()>& in_child) {
  const std::string path = Program(program).string();
  const std::string err = File("err.txt").string();
  const pid_t child = fork();
  if (child != 0) return child;
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (chdir(folder_.path().c_str()) != 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(99);
  setenv("APPDATA", (folder_.path() / "appdata").c_str(), 1);
  if (in_child) in_child();
  execv(path.c_str(), argv.data());
  _exit(98);
}

}  // namespace lat::testing

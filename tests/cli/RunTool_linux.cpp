#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "RunTool.h"

namespace lpt::test {

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  unlink(path.c_str());
  return text;
}

struct Bounds {
  size_t memoryBytes = 0;  // 0: no limit
  unsigned seconds = 0;    // 0: no alarm
};

ToolRun Spawn(const std::string& program, const std::vector<std::string>& arguments,
              const std::string& folder, const std::map<std::string, std::string>& environment,
              const Bounds& bounds) {
  // Beside the folder, not in it: tests list the folder's files.
  const std::string outPath = folder + ".stdout", errPath = folder + ".stderr";
  const std::string& tool = program;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(tool.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (bounds.memoryBytes != 0) {
      const rlimit limit{bounds.memoryBytes, bounds.memoryBytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    // A pending alarm survives exec.
    if (bounds.seconds != 0) alarm(bounds.seconds);
    unsetenv("LPT_EEPROM_PORT");
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child) {
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  return run;
}

}  // namespace

std::string ToolPath() {
  return LPT_EEPROM_EXE;
}

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& folder,
                const std::map<std::string, std::string>& environment) {
  return Spawn(ToolPath(), arguments, folder, environment, {});
}

ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder,
                   const std::map<std::string, std::string>& environment) {
  return Spawn(program, arguments, folder, environment, {});
}

ToolRun RunToolBounded(const std::vector<std::string>& arguments, const std::string& folder,
                       size_t memoryBytes, unsigned seconds) {
  return Spawn(ToolPath(), arguments, folder, {}, {memoryBytes, seconds});
}

}  // namespace lpt::test

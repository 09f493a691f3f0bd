/*
 * Runs a program as a forked child with its output captured in files and returns its exit code and
 * text. The public functions differ only in the program, environment, limits, input and tag they
 * hand to Start, which forks and sets up the child; Wait then reaps it and collects the files.
 * Each Started must go through Wait once, since that is where the child is reaped, the terminal
 * closed and the capture files deleted.
 */
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "RunTool.h"

namespace lpt::test {

namespace {

// Serves as both user and group id when privileges are dropped.
constexpr uid_t kNobody = 65534;

// Reads and deletes the file, so the next run starts without it; a file that was never created
// gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  unlink(path.c_str());
  return text;
}

struct Started {
  pid_t child = -1;
  std::string outPath, errPath;
  int terminal = -1;  // the pseudo-terminal's master side, held until the end
};

// Beside the folder, not in it: tests list the folder's files. tag keeps
// the capture files of runs started together apart.
Started Start(const std::string& program, const std::vector<std::string>& arguments,
              const std::string& folder, const std::map<std::string, std::string>& environment,
              const ToolLimits& limits, const std::string& tag,
              const std::string& inputPath = "/dev/null") {
  Started started{-1, folder + tag + ".stdout", folder + tag + ".stderr", -1};
  std::string terminalName;
  if (limits.terminalOutput) {
    // O_NOCTTY keeps the terminal from becoming the test process's own. If a step here fails,
    // terminalName stays empty, the child's open fails and the run ends with 127.
    started.terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (started.terminal >= 0 && grantpt(started.terminal) == 0 &&
        unlockpt(started.terminal) == 0) {
      terminalName = ptsname(started.terminal);
    }
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  started.child = fork();
  if (started.child == 0) {
    // All three are opened before chdir, so relative paths still mean the test's own folder, and
    // before the change of user, who may lack rights beside the folder.
    const int in = open(inputPath.c_str(), O_RDONLY);
    const int out = limits.terminalOutput
                        ? open(terminalName.c_str(), O_WRONLY | O_NOCTTY)
                        : open(started.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(started.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit, not exit: the child holds a copy of the test's unflushed output and exit handlers,
    // which must not run twice.
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (limits.fileSizeCap != 0) {
      // A write past the cap then fails with EFBIG instead of a signal.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit cap{limits.fileSizeCap, limits.fileSizeCap};
      if (setrlimit(RLIMIT_FSIZE, &cap) != 0) _exit(127);
    }
    if (limits.memoryBytes != 0) {
      const rlimit limit{limits.memoryBytes, limits.memoryBytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    // A pending alarm survives exec.
    if (limits.seconds != 0) alarm(limits.seconds);
    // The user id goes last, because after setuid the process may no longer change its groups.
    // Without the privilege to do so the run ends with 127.
    if (limits.asNobody &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(127);
    }
    // Cleared before the caller's variables are applied, so a test can still set this one itself.
    unsetenv("LPT_EEPROM_PORT");
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    // Returns only if the program could not be started.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return started;
}

ToolRun Wait(const Started& started) {
  ToolRun run;
  int status = 0;
  if (started.child > 0 && waitpid(started.child, &status, 0) == started.child) {
    // Death by a signal is reported as 128 plus its number: an alarm (SIGALRM, 14) gives 142. If
    // fork or waitpid failed, exitCode stays -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Closed only after the child has ended; earlier would hang up its stdout. Such a run has no
  // stdout file, so out is empty.
  if (started.terminal >= 0) close(started.terminal);
  run.out = Slurp(started.outPath);
  run.err = Slurp(started.errPath);
  return run;
}

}  // namespace

std::string ToolPath() {
  return LPT_EEPROM_EXE;
}

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& folder,
                const std::map<std::string, std::string>& environment) {
  return Wait(Start(ToolPath(), arguments, folder, environment, {}, ""));
}

ToolRun RunToolWithInput(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::string& inputPath) {
  return Wait(Start(ToolPath(), arguments, folder, {}, {}, "", inputPath));
}

ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder,
                   const std::map<std::string, std::string>& environment) {
  return Wait(Start(program, arguments, folder, environment, {}, ""));
}

ToolRun RunToolBounded(const std::vector<std::string>& arguments, const std::string& folder,
                       size_t memoryBytes, unsigned seconds) {
  ToolLimits limits;
  limits.memoryBytes = memoryBytes;
  limits.seconds = seconds;
  return Wait(Start(ToolPath(), arguments, folder, {}, limits, ""));
}

ToolRun RunToolLimited(const std::vector<std::string>& arguments, const std::string& folder,
                       const ToolLimits& limits) {
  return Wait(Start(ToolPath(), arguments, folder, {}, limits, ""));
}

std::vector<ToolRun> RunToolsTogether(const std::vector<std::vector<std::string>>& argumentLists,
                                      const std::string& folder) {
  std::vector<Started> started;
  for (size_t i = 0; i < argumentLists.size(); ++i) {
    started.push_back(
        Start(ToolPath(), argumentLists[i], folder, {}, {}, ".run" + std::to_string(i)));
  }
  std::vector<ToolRun> runs;
  // Waiting in starting order keeps results matched to argumentLists; a child that ends early
  // stays waitable until its turn.
  for (const Started& one : started) runs.push_back(Wait(one));
  return runs;
}

}  // namespace lpt::test

#pragma once
// A window program as a whole process on Linux, for the tests of what
// happens outside its window: options answered without a display, and the
// signals that end it. The child gets the environment given (over the
// test's own, LPT_EEPROM_PORT cleared), its own folder, and stdout and
// stderr in files there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace lpt::test {

// The signals that end a program from its terminal or from kill, and how
// the program names them.
struct EndingSignal {
  int signal;
  const char* name;
};
inline constexpr EndingSignal kEndingSignals[] = {
    {SIGINT, "Ctrl-C"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

class WindowProcess {
 public:
  // value nullptr: the variable is unset in the child.
  using Environment = std::map<std::string, const char*>;

  WindowProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& folder, const Environment& environment)
      : folder_(folder) {
    pid_ = fork();
    if (pid_ != 0) return;
    unsetenv("LPT_EEPROM_PORT");
    for (const auto& [name, value] : environment) {
      if (value == nullptr) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value, 1);
      }
    }
    if (chdir(folder.c_str()) != 0) _exit(127);
    if (!freopen("stdout.txt", "w", stdout) || !freopen("stderr.txt", "w", stderr)) _exit(127);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ~WindowProcess() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  WindowProcess(const WindowProcess&) = delete;
  WindowProcess& operator=(const WindowProcess&) = delete;

  void Signal(int signal) { kill(pid_, signal); }

  // The exit code of a child that ended by itself within seconds; -1 (and a
  // failure) for a child the signal killed, -2 for one still running.
  int Wait(int seconds) {
    int status = 0;
    for (int waited = 0; waited < seconds * 20; ++waited) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << Err();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "still running after " << seconds << " s";
    return -2;
  }

  std::string Out() const { return Read("stdout.txt"); }
  std::string Err() const { return Read("stderr.txt"); }

 private:
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string folder_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

}  // namespace lpt::test

#pragma once
// Windows tests' one way of starting a program as a process of its own:
// the arguments quoted as the C run-time reads them back, a working folder,
// the environment changed for the child alone, stdin from a file (empty
// by default), stdout and stderr to files. Every text is UTF-8.
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lpt::test {

// A build path as CMake gives it (/work/...) seen from Windows: Wine maps
// the Unix root to drive Z:.
std::string WindowsPath(const std::string& path);

struct ProcessOptions {
  std::string folder;  // the working folder; empty: this process's
  // Set for the child, or removed where nullopt; the rest is inherited.
  std::map<std::string, std::optional<std::string>> environment;
  // Where its stdout and stderr go (created anew); the same path takes
  // both; empty: nowhere.
  std::string outPath, errPath;
  // What its stdin reads; empty: nothing.
  std::string inPath;
};

class Process {
 public:
  Process(const std::string& program, const std::vector<std::string>& arguments,
          const ProcessOptions& options);
  // Ends the process where it still runs.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return started_; }
  // GetLastError of a start that failed.
  DWORD startError() const { return startError_; }
  HANDLE handle() const { return info_.hProcess; }
  DWORD id() const { return info_.dwProcessId; }
  DWORD threadId() const { return info_.dwThreadId; }

  // True once it has ended, waiting up to ms for it.
  bool Wait(DWORD ms = INFINITE);
  // Its exit code once it has ended (Wait first); 0xFFFFFFFF when it never started.
  DWORD ExitCode() const;
  // Ends it with this code where it still runs, and waits for that.
  void End(UINT code);

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
  DWORD startError_ = 0;
};

}  // namespace lpt::test

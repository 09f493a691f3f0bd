#pragma once
// Runs the built lpt-eeprom as its own process, in a given folder, with
// stdin empty and stdout and stderr captured.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lpt::test {

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// environment: variables to set for the tool; LPT_EEPROM_PORT is always
// cleared first, so the developer's own setting cannot leak into a test.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& folder,
                const std::map<std::string, std::string>& environment = {});
// The same with stdin read from the file at inputPath (for "-i -").
ToolRun RunToolWithInput(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::string& inputPath);
// The same for a copy of the tool elsewhere (program: its path).
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder,
                   const std::map<std::string, std::string>& environment = {});

#ifndef _WIN32
// As RunTool, with the tool's address space held to memoryBytes and an alarm
// that ends it after seconds: a run that would read without end, or hang,
// fails its test instead of holding the machine or the test run up.
ToolRun RunToolBounded(const std::vector<std::string>& arguments, const std::string& folder,
                       size_t memoryBytes, unsigned seconds);
#endif

// Several runs at once: every process is started before the first is waited
// for. The results are in the order of the argument lists.
std::vector<ToolRun> RunToolsTogether(const std::vector<std::vector<std::string>>& argumentLists,
                                      const std::string& folder);

#if !defined(_WIN32)
// What a Linux test can take away from the tool's process.
struct ToolLimits {
  // Runs it as the user nobody, so that folder permissions apply although
  // the tests may run as root (who may write anywhere).
  bool asNobody = false;
  // The largest file it may write (RLIMIT_FSIZE), as on a nearly full disk;
  // 0 for no cap.
  uint64_t fileSizeCap = 0;
  // Its address space (RLIMIT_AS); 0 for no limit.
  size_t memoryBytes = 0;
  // An alarm that ends it after this many seconds; 0 for none.
  unsigned seconds = 0;
  // Its stdout on a pseudo-terminal, as in a person's shell (what it writes
  // there is not kept).
  bool terminalOutput = false;
};
ToolRun RunToolLimited(const std::vector<std::string>& arguments, const std::string& folder,
                       const ToolLimits& limits);
#endif

// The tool as CMake built it (LPT_EEPROM_EXE), in this platform's form.
std::string ToolPath();

}  // namespace lpt::test

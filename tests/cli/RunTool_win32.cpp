/*
 * Runs a program through Process with its output captured in files and returns its exit code and
 * text. ToolOptions prepares the settings each run shares, the callers add environment or input,
 * Start launches the process, and Wait collects the result and deletes the capture files. Runs in
 * the same folder that overlap need different tags, or they would share those files.
 */
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "RunTool.h"
#include "WindowsProcess.h"

namespace lpt::test {

namespace {

// A path built from plain char would be read in the system's code page; char8_t marks the bytes as
// UTF-8.
std::filesystem::path Utf8Path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string Slurp(const std::string& path) {
  std::string text;
  {
    // The inner block closes the stream before the removal below, since Windows normally refuses
    // to delete a file that is open.
    std::ifstream in(Utf8Path(path), std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::error_code ignored;
  // The error_code form does not throw, so a file that is missing or still held does not end the
  // test.
  std::filesystem::remove(Utf8Path(path), ignored);
  return text;
}

struct Started {
  // The pointer makes Started movable into a vector and lets Wait destroy the process early.
  std::unique_ptr<Process> process;
  std::string outPath, errPath;
};

// The developer's own port setting must not leak into a test.
ProcessOptions ToolOptions(const std::string& folder, const std::string& tag) {
  ProcessOptions options;
  options.folder = folder;
  options.environment["LPT_EEPROM_PORT"] = std::nullopt;
  // Beside the folder, not in it: tests list the folder's files. tag keeps
  // the capture files of runs started together apart.
  options.outPath = folder + tag + ".stdout";
  options.errPath = folder + tag + ".stderr";
  return options;
}

Started Start(const std::string& program, const std::vector<std::string>& arguments,
              const ProcessOptions& options) {
  return {std::make_unique<Process>(program, arguments, options), options.outPath, options.errPath};
}

ToolRun Wait(Started& started) {
  ToolRun run;
  // A failed wait leaves exitCode at -1.
  if (started.process->Wait()) run.exitCode = static_cast<int>(started.process->ExitCode());
  // Destroyed before the files are read and removed, so that whatever it holds is let go first.
  started.process.reset();
  run.out = Slurp(started.outPath);
  run.err = Slurp(started.errPath);
  return run;
}

}  // namespace

// CMake gives the build machine's path; under Wine its root is drive Z:.
std::string ToolPath() {
  return WindowsPath(LPT_EEPROM_EXE);
}

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& folder,
                const std::map<std::string, std::string>& environment) {
  return RunProgram(ToolPath(), arguments, folder, environment);
}

ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder,
                   const std::map<std::string, std::string>& environment) {
  ProcessOptions options = ToolOptions(folder, "");
  // Overwrites the entry from ToolOptions if the caller names LPT_EEPROM_PORT, so a test can still
  // set it.
  for (const auto& [name, value] : environment) options.environment[name] = value;
  // Needs a name because Wait takes a non-const reference, to which a temporary cannot bind.
  Started started = Start(program, arguments, options);
  return Wait(started);
}

ToolRun RunToolWithInput(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::string& inputPath) {
  ProcessOptions options = ToolOptions(folder, "");
  options.inPath = inputPath;
  Started started = Start(ToolPath(), arguments, options);
  return Wait(started);
}

std::vector<ToolRun> RunToolsTogether(const std::vector<std::vector<std::string>>& argumentLists,
                                      const std::string& folder) {
  std::vector<Started> started;
  for (size_t i = 0; i < argumentLists.size(); ++i) {
    // Tags .run0, .run1 and so on give each process its own capture files.
    started.push_back(
        Start(ToolPath(), argumentLists[i], ToolOptions(folder, ".run" + std::to_string(i))));
  }
  std::vector<ToolRun> runs;
  for (Started& one : started) runs.push_back(Wait(one));
  return runs;
}

}  // namespace lpt::test

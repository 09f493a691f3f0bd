#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "RunTool.h"

namespace lpt::test {

namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// One argument as the C run-time's parser reads it back.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"')
      quoted.append(backslashes * 2 + 1, L'\\');
    else
      quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string Slurp(const std::wstring& path) {
  std::string text;
  {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  DeleteFileW(path.c_str());
  return text;
}

}  // namespace

// CMake gives the build machine's path; under Wine its root is drive Z:.
std::string ToolPath() {
  std::string path = LPT_EEPROM_EXE;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

namespace {

struct Started {
  PROCESS_INFORMATION process{};
  bool running = false;
  HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE, err = INVALID_HANDLE_VALUE;
  std::wstring outPath, errPath;
};

// Beside the folder, not in it: tests list the folder's files. tag keeps
// the capture files of runs started together apart.
Started Start(const std::string& program, const std::vector<std::string>& arguments,
              const std::string& folder, const std::string& tag,
              const std::string& inputPath = "NUL") {
  const std::wstring tool = Wide(program);
  std::wstring commandLine = Quoted(tool);
  for (const std::string& argument : arguments) commandLine += L" " + Quoted(Wide(argument));

  Started started;
  started.outPath = Wide(folder + tag + ".stdout");
  started.errPath = Wide(folder + tag + ".stderr");
  started.in = Inheritable(Wide(inputPath), GENERIC_READ, OPEN_EXISTING);
  started.out = Inheritable(started.outPath, GENERIC_WRITE, CREATE_ALWAYS);
  started.err = Inheritable(started.errPath, GENERIC_WRITE, CREATE_ALWAYS);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = started.in;
  startup.hStdOutput = started.out;
  startup.hStdError = started.err;
  started.running = CreateProcessW(tool.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                   nullptr, Wide(folder).c_str(), &startup, &started.process);
  return started;
}

ToolRun Wait(Started& started) {
  ToolRun run;
  if (started.running) {
    WaitForSingleObject(started.process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(started.process.hProcess, &code);
    run.exitCode = static_cast<int>(code);
    CloseHandle(started.process.hThread);
    CloseHandle(started.process.hProcess);
  }
  CloseHandle(started.in);
  CloseHandle(started.out);
  CloseHandle(started.err);
  run.out = Slurp(started.outPath);
  run.err = Slurp(started.errPath);
  return run;
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& folder,
                const std::map<std::string, std::string>& environment) {
  return RunProgram(ToolPath(), arguments, folder, environment);
}

ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder,
                   const std::map<std::string, std::string>& environment) {
  // The child copies this process's environment; the tests run one at a time.
  SetEnvironmentVariableW(L"LPT_EEPROM_PORT", nullptr);
  for (const auto& [name, value] : environment) {
    SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
  }
  Started started = Start(program, arguments, folder, "");
  for (const auto& [name, value] : environment)
    SetEnvironmentVariableW(Wide(name).c_str(), nullptr);
  return Wait(started);
}

ToolRun RunToolWithInput(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::string& inputPath) {
  SetEnvironmentVariableW(L"LPT_EEPROM_PORT", nullptr);
  Started started = Start(ToolPath(), arguments, folder, "", inputPath);
  return Wait(started);
}

std::vector<ToolRun> RunToolsTogether(const std::vector<std::vector<std::string>>& argumentLists,
                                      const std::string& folder) {
  SetEnvironmentVariableW(L"LPT_EEPROM_PORT", nullptr);
  std::vector<Started> started;
  for (size_t i = 0; i < argumentLists.size(); ++i) {
    started.push_back(Start(ToolPath(), argumentLists[i], folder, ".run" + std::to_string(i)));
  }
  std::vector<ToolRun> runs;
  for (Started& one : started) runs.push_back(Wait(one));
  return runs;
}

}  // namespace lpt::test

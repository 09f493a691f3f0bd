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

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& folder,
                const std::map<std::string, std::string>& environment) {
  return RunProgram(ToolPath(), arguments, folder, environment);
}

ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder,
                   const std::map<std::string, std::string>& environment) {
  const std::wstring tool = Wide(program);
  std::wstring commandLine = Quoted(tool);
  for (const std::string& argument : arguments) commandLine += L" " + Quoted(Wide(argument));

  const std::wstring outPath = Wide(folder + ".stdout"), errPath = Wide(folder + ".stderr");
  HANDLE in = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = Inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = Inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);

  // The child copies this process's environment; the tests run one at a time.
  SetEnvironmentVariableW(L"LPT_EEPROM_PORT", nullptr);
  for (const auto& [name, value] : environment) {
    SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  ToolRun run;
  if (CreateProcessW(tool.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     Wide(folder).c_str(), &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    run.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (const auto& [name, value] : environment)
    SetEnvironmentVariableW(Wide(name).c_str(), nullptr);
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  return run;
}

}  // namespace lpt::test

/*
 * Starts a child process from UTF-8 inputs and owns it until it ends. The constructor converts and
 * quotes the command line, merges the environment changes, opens the three standard streams and
 * launches. The other members work on the process handle that leaves behind and check started_
 * first, since without a start there is no handle to wait on, query or close.
 */
#include <algorithm>
#include <cwctype>

#include "WindowsProcess.h"

namespace lpt::test {

namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  // The length is passed explicitly, so no terminating NUL is counted: the two UTF-8 bytes of "é"
  // give a size of 1.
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
    // Backslashes are special to the parser only before a quote, so a run is held back until the
    // next character is known. One backslash and a quote become three backslashes and the quote;
    // in C:\a b the backslash stays single.
    if (c == L'"')
      quoted.append(backslashes * 2 + 1, L'\\');
    else
      quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // A trailing run is doubled, or its last backslash would escape the closing quote.
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// This process's environment with the changes, as CreateProcessW takes it:
// NAME=value entries sorted by name regardless of case, each ending in NUL,
// the block in one more.
std::wstring EnvironmentBlock(const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::wstring, std::wstring> entries;  // by upper-case name
  wchar_t* inherited = GetEnvironmentStringsW();
  for (const wchar_t* entry = inherited; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring text = entry;
    // Names start after the first character: "=C:=C:\work" is one.
    const size_t equals = text.find(L'=', 1);
    if (equals == std::wstring::npos) continue;
    // Upper-case keys give the sorted order and let a change to "Path" replace an inherited "PATH"
    // instead of adding a second entry.
    entries[Upper(text.substr(0, equals))] = text;
  }
  FreeEnvironmentStringsW(inherited);
  for (const auto& [name, value] : changes) {
    const std::wstring key = Upper(Wide(name));
    if (value) {
      entries[key] = Wide(name) + L"=" + Wide(*value);
    } else {
      entries.erase(key);
    }
  }
  std::wstring block;
  for (const auto& [key, entry] : entries) block += entry + L'\0';
  return block + L'\0';
}

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
  // TRUE makes the handle inheritable; without it the child could not use the handle.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE OutputTo(const std::string& path) {
  return Inheritable(path.empty() ? L"NUL" : Wide(path), GENERIC_WRITE, CREATE_ALWAYS);
}

}  // namespace

std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

Process::Process(const std::string& program, const std::vector<std::string>& arguments,
                 const ProcessOptions& options) {
  const std::wstring path = Wide(program);
  std::wstring commandLine = Quoted(path);
  for (const std::string& argument : arguments) commandLine += L" " + Quoted(Wide(argument));
  std::wstring environment = EnvironmentBlock(options.environment);

  // The child has its own handles; this process closes its copies at once.
  HANDLE in = Inheritable(options.inPath.empty() ? L"NUL" : Wide(options.inPath), GENERIC_READ,
                          OPEN_EXISTING);
  HANDLE out = OutputTo(options.outPath);
  // One path for both means one handle with one file position. Opening the file twice would let
  // each stream overwrite the other's text.
  HANDLE err = options.errPath == options.outPath ? out : OutputTo(options.errPath);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  const std::wstring folder = Wide(options.folder);
  // CreateProcessW may write into the command line, so it gets a mutable buffer.
  started_ = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                            CREATE_UNICODE_ENVIRONMENT, environment.data(),
                            folder.empty() ? nullptr : folder.c_str(), &startup, &info_) != 0;
  // Read before the CloseHandle calls, which could replace the error.
  if (!started_) startError_ = GetLastError();
  CloseHandle(in);
  CloseHandle(out);
  if (err != out) CloseHandle(err);
}

Process::~Process() {
  if (!started_) return;
  End(99);
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool Process::Wait(DWORD ms) {
  return started_ && WaitForSingleObject(info_.hProcess, ms) == WAIT_OBJECT_0;
}

DWORD Process::ExitCode() const {
  DWORD code = 0xFFFFFFFF;
  // While the process still runs this yields STILL_ACTIVE (259).
  if (started_) GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

void Process::End(UINT code) {
  // A zero wait only polls; a process that has already ended keeps its own exit code.
  if (!started_ || WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0) return;
  TerminateProcess(info_.hProcess, code);
  // TerminateProcess returns before the process is gone.
  WaitForSingleObject(info_.hProcess, INFINITE);
}

}  // namespace lpt::test

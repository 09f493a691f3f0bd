// lpt-eeprom.exe where the port driver cannot be loaded, run in a Wine
// prefix with a graphics driver, where a message box would wait for a
// click: the console tool must say why on stderr and end with code 2 at
// once, never showing a box.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "hardware/WindowsFolders.h"

namespace {

using lpt::test::ReadText;
using lpt::test::TempTree;
using lpt::test::WindowsPath;

constexpr DWORD kWaitForExitMs = 15000;

struct BoxSearch {
  DWORD process;
  HWND found;
};

// A dialog window of the process: how a message box shows among the top-level windows.
BOOL CALLBACK MatchBox(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<BoxSearch*>(context);
  wchar_t windowClass[16] = {};
  GetClassNameW(window, windowClass, static_cast<int>(std::size(windowClass)));
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->process || lstrcmpW(windowClass, L"#32770") != 0) return TRUE;
  search->found = window;
  return FALSE;
}

struct Outcome {
  DWORD exitCode = 0xFFFFFFFF;
  bool boxShown = false;
  std::string out, err;
};

class ConsoleProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = tree_.Folder("program");
    ASSERT_TRUE(TempTree::Copy(WindowsPath(LPT_EEPROM_EXE), program_ + "lpt-eeprom.exe"));
  }

  // Runs the copy; a box it shows is dismissed and recorded.
  Outcome Run(const std::string& args) {
    Outcome outcome;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const std::string outPath = tree_.Path("stdout.txt"), errPath = tree_.Path("stderr.txt");
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const std::string exe = program_ + "lpt-eeprom.exe";
    std::string commandLine = "\"" + exe + "\" " + args;
    SetEnvironmentVariableA("LPT_EEPROM_PORT", nullptr);
    if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        tree_.Folder("work").c_str(), &startup, &process)) {
      ADD_FAILURE() << "cannot start " << exe << ": error " << GetLastError();
    } else {
      for (DWORD waited = 0; waited < kWaitForExitMs; waited += 50) {
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
        BoxSearch search{process.dwProcessId, nullptr};
        EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
          outcome.boxShown = true;
          PostMessageW(search.found, WM_COMMAND, IDOK, 0);
        }
      }
      if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, INFINITE);
      }
      GetExitCodeProcess(process.hProcess, &outcome.exitCode);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
    outcome.out = ReadText(outPath);
    outcome.err = ReadText(errPath);
    return outcome;
  }

  TempTree tree_{"console"};
  std::string program_;
};

TEST_F(ConsoleProcess, NoUsableDriverIsReportedOnStderrWithCode2AndNoBox) {
  const struct {
    const char* layout;
    const char* library;  // put beside the program as ntport.dll, if any
  } layouts[] = {
      {"no library", nullptr},
      {"a library lacking DisablePorts", LPT_NTPORT_DOUBLE_NODISABLE},
  };
  for (const auto& layout : layouts) {
    if (layout.library != nullptr) {
      ASSERT_TRUE(TempTree::Copy(WindowsPath(layout.library), program_ + "ntport.dll"));
    }
    for (const char* args : {"info --port direct", "read -c 25040 -o out.bin"}) {
      SCOPED_TRACE(std::string(layout.layout) + ": " + args);
      const Outcome run = Run(args);
      EXPECT_FALSE(run.boxShown);
      EXPECT_EQ(run.exitCode, 2u) << run.out << run.err;
      EXPECT_EQ(run.err.rfind("Error load NTPort!\n", 0), 0u) << run.err;
    }
  }
}

}  // namespace

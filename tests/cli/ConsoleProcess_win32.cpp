// lpt-eeprom.exe where the port driver cannot be loaded, run in a Wine
// prefix with a graphics driver, where a message box would wait for a
// click: the console tool must say why on stderr and end with code 2 at
// once, never showing a box.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "WindowsProcess.h"
#include "hardware/WindowsFolders.h"

namespace {

using lpt::test::Process;
using lpt::test::ProcessOptions;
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
  Outcome Run(const std::vector<std::string>& args) {
    Outcome outcome;
    ProcessOptions options;
    options.folder = tree_.Folder("work");
    options.environment["LPT_EEPROM_PORT"] = std::nullopt;
    options.outPath = tree_.Path("stdout.txt");
    options.errPath = tree_.Path("stderr.txt");
    {
      Process process(program_ + "lpt-eeprom.exe", args, options);
      if (!process.started()) {
        ADD_FAILURE() << "cannot start " << program_ << "lpt-eeprom.exe: error "
                      << process.startError();
        return outcome;
      }
      for (DWORD waited = 0; waited < kWaitForExitMs; waited += 50) {
        if (process.Wait(50)) break;
        BoxSearch search{process.id(), nullptr};
        EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
          outcome.boxShown = true;
          PostMessageW(search.found, WM_COMMAND, IDOK, 0);
        }
      }
      process.End(99);
      outcome.exitCode = process.ExitCode();
    }
    outcome.out = ReadText(options.outPath);
    outcome.err = ReadText(options.errPath);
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
    const std::vector<std::vector<std::string>> commands = {
        {"info", "--port", "direct"}, {"read", "-c", "25040", "-o", "out.bin"}};
    for (const std::vector<std::string>& args : commands) {
      SCOPED_TRACE(std::string(layout.layout) + ": " + args[0]);
      const Outcome run = Run(args);
      EXPECT_FALSE(run.boxShown);
      EXPECT_EQ(run.exitCode, 2u) << run.out << run.err;
      EXPECT_EQ(run.err.rfind("Error load NTPort!\n", 0), 0u) << run.err;
    }
  }
}

}  // namespace

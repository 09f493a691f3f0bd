// lpt-eeprom-gui.exe as a whole process on a simulated socket: its window
// and controls as another program finds them, clicks sent to its buttons,
// the dump it writes, and its exit code once closed; like every program on
// the simulated socket it must end with no timing violation on stderr.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WindowsProcess.h"

namespace {

constexpr DWORD kWaitForWindowMs = 30000;
constexpr DWORD kPollMs = 50;
constexpr DWORD kWaitForExitMs = 30000;
constexpr DWORD kWaitForEffectMs = 10000;

using lpt::test::Process;
using lpt::test::ProcessOptions;
using lpt::test::WindowsPath;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const std::string& path) {
  std::string text;
  for (uint8_t c : ReadBytes(path)) {
    if (c != '\r') text += static_cast<char>(c);
  }
  return text;
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  // WM_GETTEXT goes to the other process's window and comes back copied.
  SendMessageW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
  return text;
}

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

struct ChildControl {
  const wchar_t* windowClass;
  const wchar_t* text;
};

struct ChildSearch {
  const ChildControl* control;
  HWND found;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM context) {
  auto* search = reinterpret_cast<ChildSearch*>(context);
  wchar_t windowClass[64] = {};
  GetClassNameW(child, windowClass, static_cast<int>(std::size(windowClass)));
  if (lstrcmpiW(windowClass, search->control->windowClass) != 0) return TRUE;
  if (TextOf(child) != search->control->text) return TRUE;
  search->found = child;
  return FALSE;
}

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

class GuiProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    root_ = std::string(temp) + "lpt-gui-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount());
    program_ = root_ + "\\program\\";
    work_ = root_ + "\\work\\";
    CreateDirectoryA(root_.c_str(), nullptr);
    CreateDirectoryA(program_.c_str(), nullptr);
    CreateDirectoryA(work_.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(WindowsPath(LPT_GUI_EXE).c_str(), Exe().c_str(), FALSE));

    image_.resize(512);
    for (size_t i = 0; i < image_.size(); ++i) image_[i] = static_cast<uint8_t>(i * 13 + 5);
    std::ofstream out(work_ + "image.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(image_.data()),
              static_cast<std::streamsize>(image_.size()));
  }

  void TearDown() override {
    process_.reset();  // ended where it still runs
    RemoveTree(root_);
  }
  std::string OutputPath() const { return root_ + "\\output.txt"; }

  std::string Exe() const { return program_ + "lpt-eeprom-gui.exe"; }

  // Starts the program in the work folder and waits for its window.
  void Start(const std::string& port) {
    ASSERT_NO_FATAL_FAILURE(Launch(port));
    ASSERT_NO_FATAL_FAILURE(WaitForWindow());
  }

  void Launch(const std::string& port) {
    ProcessOptions options;
    options.folder = work_;
    options.environment = {{"LPT_EEPROM_PORT", std::nullopt}, {"LPT_EEPROM_CONTENT", std::nullopt}};
    // Its stdout and stderr go to a file beside the folders.
    options.outPath = options.errPath = OutputPath();
    process_ = std::make_unique<Process>(
        Exe(), std::vector<std::string>{"--port", port, "--content", work_ + "content.bin"},
        options);
    ASSERT_TRUE(process_->started()) << "error " << process_->startError();
  }

  void WaitForWindow() {
    for (DWORD waited = 0; waited < kWaitForWindowMs; waited += kPollMs) {
      HWND window = nullptr;
      while ((window = FindWindowExW(nullptr, window, L"TForm1", L"Form1")) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process_->id() && IsWindowVisible(window)) {
          form_ = window;
          return;
        }
      }
      if (process_->Wait(kPollMs)) {
        FAIL() << "the program ended with exit code " << process_->ExitCode()
               << " before showing its window";
      }
    }
    FAIL() << "no window \"Form1\" within " << kWaitForWindowMs << " ms";
  }

  // By class and text as WM_GETTEXT gives it: edit controls keep their text
  // where FindWindowEx does not look.
  HWND Child(const ChildControl& control) {
    ChildSearch search{&control, nullptr};
    EnumChildWindows(form_, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(process_->threadId(), &info);
    return info.hwndFocus;
  }

  // Posted input is taken in the program's own time: poll for its effect.
  template <typename Condition>
  static bool WaitUntil(Condition condition) {
    for (DWORD waited = 0; waited < kWaitForEffectMs; waited += kPollMs) {
      if (condition()) return true;
      Sleep(kPollMs);
    }
    return condition();
  }

  // A message box of the program's, once one is up (nullptr after the wait).
  HWND WaitForBox() {
    BoxSearch search{process_->id(), nullptr};
    WaitUntil([&] {
      EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
      return search.found != nullptr;
    });
    return search.found;
  }

  // The box's message, then OK pressed; true once the box is gone.
  static bool Dismiss(HWND box, std::wstring& text) {
    constexpr int kMessageBoxText = 0xFFFF;
    // A box just found may not have its text control yet on a busy machine.
    WaitUntil([&] {
      text = TextOf(GetDlgItem(box, kMessageBoxText));
      return !text.empty();
    });
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return WaitUntil([&] { return !IsWindow(box); });
  }

  // Closes the window; the exit code, once the program kept every timing.
  DWORD Close() {
    PostMessageW(form_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(process_->Wait(kWaitForExitMs));
    const DWORD code = process_->ExitCode();
    const std::string output = ReadText(OutputPath());
    EXPECT_EQ(output.find(" timing violation"), std::string::npos) << output;
    return code;
  }

  std::string root_, program_, work_;
  std::vector<uint8_t> image_;
  std::unique_ptr<Process> process_;
  HWND form_ = nullptr;
};

const ChildControl kConfirm{L"Button", L"М/с установлена"};
const ChildControl kRead{L"Button", L"Чтение в data2.bin"};
const ChildControl kWrite{L"Button", L"Запись из data.bin"};
const ChildControl kLabel{L"Static", L"Label1"};

TEST_F(GuiProcessTest, ShowsTheSpiControlsReadsTheChipAndExitsWith0) {
  ASSERT_NO_FATAL_FAILURE(Start("sim:25040,time=virtual,image=" + work_ + "image.bin"));

  const ChildControl shown[] = {kConfirm, kRead, kWrite, kLabel, {L"Edit", L"Memo1"}};
  const ChildControl hidden[] = {
      {L"Button", L"Чтение 93 в data93r.bin"},
      {L"Button", L"Запись 93 из data93w.bin"},
      {L"Edit", L"55"},
      {L"Button", L"Button6"},
      {L"Button", L"Button7"},
      {L"Button", L"Код квинта"},
      {L"Button", L"КС"},
  };
  for (const ChildControl& control : shown) {
    HWND child = Child(control);
    ASSERT_NE(child, nullptr) << "missing control " << &control - shown;
    EXPECT_TRUE(IsWindowVisible(child));
  }
  for (const ChildControl& control : hidden) {
    HWND child = Child(control);
    ASSERT_NE(child, nullptr) << "missing control " << &control - hidden;
    EXPECT_FALSE(IsWindowVisible(child));
  }

  HWND read = Child(kRead);
  HWND label = Child(kLabel);
  EXPECT_FALSE(IsWindowEnabled(read));
  SendMessageW(read, BM_CLICK, 0, 0);
  EXPECT_EQ(GetFileAttributesA((work_ + "codeddata9.bin").c_str()), INVALID_FILE_ATTRIBUTES);

  SendMessageW(Child(kConfirm), BM_CLICK, 0, 0);
  EXPECT_TRUE(IsWindowEnabled(read));
  EXPECT_TRUE(IsWindowEnabled(Child(kWrite)));
  SendMessageW(read, BM_CLICK, 0, 0);
  EXPECT_EQ(TextOf(label), L"00000000");

  std::vector<uint8_t> expected(image_.begin(), image_.begin() + 256);
  expected.resize(512, 0x00);
  EXPECT_EQ(ReadBytes(work_ + "codeddata9.bin"), expected);

  EXPECT_EQ(Close(), 0u);
}

TEST_F(GuiProcessTest, TabMovesBetweenTheButtonsAndEnterPressesTheFocusedOne) {
  ASSERT_NO_FATAL_FAILURE(Start("sim:25040,time=virtual"));
  HWND confirm = Child(kConfirm);
  HWND read = Child(kRead);
  HWND label = Child(kLabel);
  ASSERT_TRUE(WaitUntil([&] { return Focus() == confirm; }));

  PostMessageW(confirm, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(read) != FALSE; }));
  PostMessageW(confirm, WM_KEYDOWN, VK_TAB, 0);
  ASSERT_TRUE(WaitUntil([&] { return Focus() == read; }));
  PostMessageW(read, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(label) == L"00000000"; }));
  EXPECT_EQ(ReadBytes(work_ + "codeddata9.bin").size(), 512u);
  EXPECT_EQ(Close(), 0u);
}

TEST_F(GuiProcessTest, WithoutTheDriverTheWindowProgramShowsItsBoxAndEndsWith2) {
  // No ntport.dll anywhere, and the probe faults under Wine.
  ASSERT_NO_FATAL_FAILURE(Launch("direct"));
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr) << "no box for the failed start";
  EXPECT_EQ(TextOf(box), L"Error");
  std::wstring text;
  ASSERT_TRUE(Dismiss(box, text));
  EXPECT_EQ(text, L"Error load NTPort!");
  ASSERT_TRUE(process_->Wait(kWaitForExitMs));
  const DWORD code = process_->ExitCode();
  EXPECT_EQ(code, 2u);
}

// Log-off or shut-down: the system may end the process as soon as the
// window has answered WM_ENDSESSION, so by then the socket is powered down
// and the simulated chip stored, as the window's own close does.
TEST_F(GuiProcessTest, TheSessionsEndPowersDownAndStoresTheChipBeforeTheProcessIsEnded) {
  std::vector<uint8_t> content(256);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(0xA0 ^ i);
  std::ofstream(work_ + "content.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(content.data()),
             static_cast<std::streamsize>(content.size()));
  ASSERT_NO_FATAL_FAILURE(Start("sim:25040,time=virtual,image=" + work_ + "image.bin"));
  SendMessageW(Child(kConfirm), BM_CLICK, 0, 0);
  SendMessageW(Child(kWrite), BM_CLICK, 0, 0);
  ASSERT_NE(TextOf(Child(kLabel)), L"Label1");  // the write has run

  EXPECT_NE(SendMessageW(form_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0);
  SendMessageW(form_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  // What the system does next.
  process_->End(99);
  ASSERT_TRUE(process_->Wait(kWaitForExitMs));
  const std::vector<uint8_t> stored = ReadBytes(work_ + "image.bin");
  ASSERT_EQ(stored.size(), 512u);
  EXPECT_TRUE(std::equal(content.begin(), content.end(), stored.begin()))
      << "the chip's image was not stored";
}

#ifdef LPT_NTPORT_DOUBLE
TEST_F(GuiProcessTest, APortTheDriverDidNotOpenFaultsIntoTheErrorBoxAndTheWindowGoesOn) {
  // The double opens nothing, so every real port instruction faults.
  ASSERT_TRUE(
      CopyFileA(WindowsPath(LPT_NTPORT_DOUBLE).c_str(), (program_ + "ntport.dll").c_str(), FALSE));
  ASSERT_NO_FATAL_FAILURE(Launch("direct"));
  const std::wstring fault = L"writing port 0x37A faulted: ";
  std::wstring text;

  // Showing the window powers the socket off: the first access.
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr) << "no error box for the fault in FormShow";
  ASSERT_TRUE(Dismiss(box, text));
  EXPECT_NE(text.find(fault), std::wstring::npos) << std::string(text.begin(), text.end());
  ASSERT_NO_FATAL_FAILURE(WaitForWindow());

  // The window still takes commands; each fault is one box.
  PostMessageW(Child(kConfirm), BM_CLICK, 0, 0);
  box = WaitForBox();
  ASSERT_NE(box, nullptr) << "no error box for the fault in Button1Click";
  ASSERT_TRUE(Dismiss(box, text));
  EXPECT_NE(text.find(fault), std::wstring::npos) << std::string(text.begin(), text.end());
  EXPECT_FALSE(IsWindowEnabled(Child(kRead)));  // the power-up did not complete

  // Closing hides the window, which powers off again.
  PostMessageW(form_, WM_CLOSE, 0, 0);
  box = WaitForBox();
  ASSERT_NE(box, nullptr) << "no error box for the fault in FormHide";
  ASSERT_TRUE(Dismiss(box, text));
  ASSERT_TRUE(process_->Wait(kWaitForExitMs));
  const DWORD code = process_->ExitCode();
  EXPECT_EQ(code, 0u);
}

TEST_F(GuiProcessTest, TheDriverBesideTheProgramIsGivenBackAfterTheWindowCloses) {
  ASSERT_TRUE(
      CopyFileA(WindowsPath(LPT_NTPORT_DOUBLE).c_str(), (program_ + "ntport.dll").c_str(), FALSE));
  const std::string log = root_ + "\\calls.log";
  SetEnvironmentVariableA("NTPORT_DOUBLE_LOG", log.c_str());
  ASSERT_NO_FATAL_FAILURE(Start("sim:25040,time=virtual,probe=fault"));
  EXPECT_EQ(ReadText(log), "attach\nEnablePorts 0x378 0x37A\n");

  SendMessageW(Child(kConfirm), BM_CLICK, 0, 0);
  EXPECT_TRUE(IsWindowEnabled(Child(kRead)));
  EXPECT_EQ(Close(), 0u);
  EXPECT_EQ(ReadText(log),
            "attach\nEnablePorts 0x378 0x37A\nDisablePorts 0x378 0x37A\ndetach (freed)\n");
  SetEnvironmentVariableA("NTPORT_DOUBLE_LOG", nullptr);
}
#endif

}  // namespace

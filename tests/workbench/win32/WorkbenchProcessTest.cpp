// lpt-eeprom-workbench.exe as a whole process on a simulated 25040 in
// virtual time: its window and controls as another program finds them,
// Detect and Read pressed, the hex view's rows read back out of its list
// control, bytes typed, gone to, dragged over and filled, the unsaved-edit
// question on close, the settings it leaves.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "WindowsProcess.h"

namespace {

constexpr DWORD kWaitMs = 30000;
constexpr DWORD kPollMs = 50;

using lpt::test::Process;
using lpt::test::ProcessOptions;
using lpt::test::WindowsPath;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::wstring TextOf(HWND window) {
  wchar_t text[4096] = {};
  // WM_GETTEXT goes to the other process's window and comes back copied.
  SendMessageW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
  return text;
}

template <typename Condition>
bool WaitUntil(Condition condition) {
  for (DWORD waited = 0; waited < kWaitMs; waited += kPollMs) {
    if (condition()) return true;
    Sleep(kPollMs);
  }
  return condition();
}

struct Search {
  const wchar_t* windowClass;
  const wchar_t* text;  // nullptr: any
  DWORD process;
  HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  wchar_t windowClass[64] = {};
  GetClassNameW(window, windowClass, static_cast<int>(std::size(windowClass)));
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->process || lstrcmpiW(windowClass, search->windowClass) != 0) return TRUE;
  if (search->text != nullptr && TextOf(window) != search->text) return TRUE;
  search->found = window;
  return FALSE;
}

class WorkbenchProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    root_ = std::string(temp) + "lpt-workbench-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount()) + "\\";
    CreateDirectoryA(root_.c_str(), nullptr);
    image_.resize(512);
    for (size_t i = 0; i < image_.size(); ++i) image_[i] = static_cast<uint8_t>(0x40 + i % 26);
    std::ofstream out(root_ + "chip.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(image_.data()),
              static_cast<std::streamsize>(image_.size()));
  }

  void TearDown() override {
    if (process_ != nullptr && remote_ != nullptr) {
      VirtualFreeEx(process_->handle(), remote_, 0, MEM_RELEASE);
    }
    process_.reset();  // ended where it still runs
    for (const char* name : {"chip.bin", "settings.ini", "output.txt"}) {
      DeleteFileA((root_ + name).c_str());
    }
    RemoveDirectoryA(root_.c_str());
  }

  void Start(const std::vector<std::string>& arguments) {
    ProcessOptions options;
    options.folder = root_;
    options.outPath = options.errPath = root_ + "output.txt";
    process_ = std::make_unique<Process>(WindowsPath(LPT_WORKBENCH_EXE), arguments, options);
    ASSERT_TRUE(process_->started()) << "error " << process_->startError();
    ASSERT_TRUE(WaitUntil([&] {
      window_ = Find(nullptr, L"LptEepromWorkbench", nullptr);
      return window_ != nullptr && IsWindowVisible(window_);
    })) << "no workbench window";
  }

  // A top-level window (parent nullptr) or a child of the program's.
  HWND Find(HWND parent, const wchar_t* windowClass, const wchar_t* text) {
    Search search{windowClass, text, process_->id(), nullptr};
    if (parent == nullptr) {
      EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
    } else {
      EnumChildWindows(parent, Match, reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
  }

  // A cell of the hex view: the list control fills an item held in the
  // program's own memory, read back from there.
  std::wstring Cell(int row, int column) {
    struct Remote {
      LVITEMW item;
      wchar_t text[64];
    };
    if (remote_ == nullptr) {
      remote_ = static_cast<Remote*>(
          VirtualAllocEx(process_->handle(), nullptr, sizeof(Remote), MEM_COMMIT, PAGE_READWRITE));
    }
    auto* remote = static_cast<Remote*>(remote_);
    Remote mine{};  // the text cleared: a row the list lacks leaves it so
    mine.item.iSubItem = column;
    mine.item.pszText = remote->text;
    mine.item.cchTextMax = 64;
    WriteProcessMemory(process_->handle(), remote, &mine, sizeof mine, nullptr);
    SendMessageW(Find(window_, L"SysListView32", nullptr), LVM_GETITEMTEXTW, row,
                 reinterpret_cast<LPARAM>(&remote->item));
    wchar_t text[64] = {};
    ReadProcessMemory(process_->handle(), remote->text, text, sizeof text, nullptr);
    text[63] = L'\0';
    return text;
  }

  // Where a cell is drawn, as a mouse message gives the point.
  LPARAM CellPoint(int row, int column) {
    Cell(row, column);  // the program's memory is there
    RECT rect{LVIR_BOUNDS, column, 0, 0};
    WriteProcessMemory(process_->handle(), remote_, &rect, sizeof rect, nullptr);
    SendMessageW(Find(window_, L"SysListView32", nullptr), LVM_GETSUBITEMRECT, row,
                 reinterpret_cast<LPARAM>(remote_));
    ReadProcessMemory(process_->handle(), remote_, &rect, sizeof rect, nullptr);
    return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }

  DWORD ExitCode() {
    EXPECT_TRUE(process_->Wait(kWaitMs));
    return process_->ExitCode();
  }

  std::string root_;
  std::vector<uint8_t> image_;
  std::unique_ptr<Process> process_;
  HWND window_ = nullptr;
  void* remote_ = nullptr;
};

TEST_F(WorkbenchProcessTest, ReadShowsTheChipInTheHexViewAnEditAsksBeforeClosing) {
  // A 25010 chosen, a 25040 in the socket.
  ASSERT_NO_FATAL_FAILURE(Start({"--settings", root_ + "settings.ini", "-c", "25010", "--port",
                                 "sim:25040,time=virtual,image=" + root_ + "chip.bin"}));
  HWND list = Find(window_, L"SysListView32", nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 8);
  EXPECT_EQ(Cell(0, 1), L"FF");  // an empty buffer before the read
  HWND read = Find(window_, L"Button", L"Read");
  ASSERT_NE(read, nullptr);

  PostMessageW(Find(window_, L"Button", L"Detect"), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] {
    return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 32 && IsWindowEnabled(read);
  })) << "Detect did not choose the 25040";
  EXPECT_EQ(TextOf(Find(window_, L"ComboBox", nullptr)).rfind(L"25040", 0), 0u);

  PostMessageW(read, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return Cell(0, 1) == L"40" && IsWindowEnabled(read); }))
      << "the first byte still shows as " << Cell(0, 1).size() << " characters";
  EXPECT_EQ(Cell(0, 0), L"0000");
  EXPECT_EQ(Cell(0, 16), L"4F");
  EXPECT_EQ(Cell(0, 17), L"@ABCDEFGHIJKLMNO");
  EXPECT_EQ(Cell(31, 0), L"01F0");
  EXPECT_EQ(Cell(32, 0), L"");  // the part's size exactly
  bool logged = false;
  for (HWND edit = nullptr; (edit = FindWindowExW(window_, edit, L"Edit", nullptr)) != nullptr;) {
    if (TextOf(edit).find(L"read 512 bytes") != std::wstring::npos) logged = true;
  }
  EXPECT_TRUE(logged) << "no log line for the read";

  // Two hex digits typed on the cursor's byte (the first).
  PostMessageW(list, WM_CHAR, L'a', 0);
  PostMessageW(list, WM_CHAR, L'5', 0);
  ASSERT_TRUE(WaitUntil([&] { return Cell(0, 1) == L"A5"; }));
  EXPECT_EQ(Cell(0, 2), L"41");
  EXPECT_NE(TextOf(window_).find(L" *"), std::wstring::npos) << "no unsaved mark in the title";

  // An address in the box and Enter: the cursor goes there, typing follows.
  HWND value = Find(window_, L"Edit", L"0x0");
  ASSERT_NE(value, nullptr);
  SendMessageW(value, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0x11"));
  PostMessageW(value, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));  // the focus to the box
  PostMessageW(value, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  PostMessageW(value, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(list, WM_CHAR, L'7', 0);
  PostMessageW(list, WM_CHAR, L'e', 0);
  ASSERT_TRUE(WaitUntil([&] { return Cell(1, 2) == L"7E"; }));
  EXPECT_EQ(Cell(1, 1), L"50");  // the byte before, untouched

  // Dragged over four bytes of the third row, then filled.
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(2, 1));
  PostMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, CellPoint(2, 3));
  PostMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, CellPoint(2, 4));
  PostMessageW(list, WM_LBUTTONUP, 0, CellPoint(2, 4));
  SendMessageW(value, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0x00"));
  PostMessageW(Find(window_, L"Button", L"Fill"), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return Cell(2, 4) == L"00"; }));
  for (int column = 1; column <= 4; ++column) EXPECT_EQ(Cell(2, column), L"00") << column;
  EXPECT_EQ(Cell(2, 5), L"4A");  // past the selection

  // Closing asks about the edit; No drops it and the program ends.
  PostMessageW(window_, WM_CLOSE, 0, 0);
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = Find(nullptr, L"#32770", nullptr)) != nullptr; }));
  PostMessageW(box, WM_COMMAND, IDNO, 0);
  EXPECT_EQ(ExitCode(), 0u);
  const std::string output = ReadText(root_ + "output.txt");
  EXPECT_EQ(output.find(" timing violation"), std::string::npos) << output;

  // What it remembers: the part and the port it was given.
  const std::string settings = ReadText(root_ + "settings.ini");
  EXPECT_NE(settings.find("chip=25040"), std::string::npos) << settings;
  EXPECT_NE(settings.find("port=sim"), std::string::npos) << settings;
}

// Log-off or shut-down: the system may end the process as soon as the
// window has answered WM_ENDSESSION, so the window closes there as its own
// close does (settings written back), without a question nobody can answer.
TEST_F(WorkbenchProcessTest, TheSessionsEndClosesTheWindowWithoutAskingAboutEdits) {
  ASSERT_NO_FATAL_FAILURE(Start({"--settings", root_ + "settings.ini", "-c", "25040", "--port",
                                 "sim:25040,time=virtual,image=" + root_ + "chip.bin"}));
  HWND list = Find(window_, L"SysListView32", nullptr);
  ASSERT_NE(list, nullptr);
  PostMessageW(list, WM_CHAR, L'a', 0);
  PostMessageW(list, WM_CHAR, L'5', 0);
  ASSERT_TRUE(WaitUntil([&] { return Cell(0, 1) == L"A5"; }));

  EXPECT_NE(SendMessageW(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0);
  SendMessageW(window_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(Find(nullptr, L"#32770", nullptr), nullptr) << "a box waits for a click";
  EXPECT_NE(ReadText(root_ + "settings.ini").find("chip=25040"), std::string::npos);
  // Here the system would end the process; left alone, it ends by itself.
  EXPECT_EQ(ExitCode(), 130u);
  const std::string output = ReadText(root_ + "output.txt");
  EXPECT_NE(output.find("interrupted by the session ending"), std::string::npos) << output;
}

}  // namespace

// The workbench's Win32 window in-process, measured in the fonts this Wine
// has in place of Windows' own: at its default size every control lies
// within the client area and clear of the others, each picker shows its
// longest choice and each button and label its text whole, and the panes
// keep their first column clear of their frames. And its file boxes offer
// every file name ending the image readers take.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "WindowLayout.h"
#include "workbench/ImageEndings.h"
#include "workbench/win32/Win32WorkbenchWindow.h"

namespace lpt::workbench {
namespace {

using test::ExpectNoOverlap;
using test::ExtentIn;
using test::PlaceOf;
using test::Shown;
using test::TextOf;

// Each side of a push button that its caption must keep clear of: the
// 2-pixel raised frame and the focus rectangle inside it.
constexpr int kFrameAndFocusPx = 3;

std::wstring Wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());  // the tests' texts are ASCII
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

class Win32WorkbenchWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Win32WorkbenchWindow::RegisterWindowClass(instance()); }
  static HINSTANCE instance() { return GetModuleHandleW(nullptr); }

  void SetUp() override {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    // No file: the default size. The window writes it only when closed.
    settings_ = std::string(temp) + "lpt-workbench-layout-" +
                std::to_string(GetCurrentProcessId()) + ".ini";
    DeleteFileA(settings_.c_str());
  }
  void TearDown() override { DeleteFileA(settings_.c_str()); }

  std::string settings_;
};

TEST_F(Win32WorkbenchWindowTest, AtItsDefaultSizeEveryControlFitsWhole) {
  Win32WorkbenchWindow window(instance(), settings_);
  // The port box shows for the simulated socket; a 16-bit part enables the
  // word-order picker.
  window.UsePort(PortSettingFrom("sim:93C86,org=16,time=virtual"));
  ASSERT_TRUE(window.UsePart({"93C86", 16}));
  window.Show();
  RECT client{};
  GetClientRect(window.window(), &client);

  std::vector<std::pair<std::string, RECT>> shown;
  for (int id = Win32WorkbenchWindow::kOpen; id <= Win32WorkbenchWindow::kBusLabel; ++id) {
    HWND child = window.control(static_cast<Win32WorkbenchWindow::ControlId>(id));
    ASSERT_NE(child, nullptr) << id;
    if (!Shown(child)) continue;
    const RECT place = PlaceOf(child);
    const std::wstring name =
        ClassOf(child) + L" " + std::to_wstring(id) + L" \"" + TextOf(child).substr(0, 20) + L"\"";
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_GE(place.left, client.left);
    EXPECT_GE(place.top, client.top);
    EXPECT_LE(place.right, client.right);
    EXPECT_LE(place.bottom, client.bottom);
    const int width = place.right - place.left;
    const std::wstring kind = ClassOf(child);
    if (_wcsicmp(kind.c_str(), L"Button") == 0) {
      EXPECT_LE(ExtentIn(child, TextOf(child)).cx + 2 * kFrameAndFocusPx, width);
    } else if (_wcsicmp(kind.c_str(), L"Static") == 0 && !TextOf(child).empty()) {
      EXPECT_LE(ExtentIn(child, TextOf(child)).cx, width);
    } else if (_wcsicmp(kind.c_str(), L"ComboBox") == 0) {
      COMBOBOXINFO info{};
      info.cbSize = sizeof info;
      ASSERT_TRUE(GetComboBoxInfo(child, &info));
      const LRESULT count = SendMessageW(child, CB_GETCOUNT, 0, 0);
      for (LRESULT item = 0; item < count; ++item) {
        std::wstring text(static_cast<size_t>(SendMessageW(child, CB_GETLBTEXTLEN, item, 0)), L' ');
        SendMessageW(child, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()));
        EXPECT_LE(ExtentIn(child, text).cx, info.rcItem.right - info.rcItem.left)
            << std::string(text.begin(), text.end());
      }
    }
    shown.emplace_back(std::string(name.begin(), name.end()), place);
  }
  // The buttons, the value box, the pickers and their labels, the hex view,
  // the panes and their labels, the status bar; not the progress row.
  EXPECT_EQ(shown.size(), 31u);
  ExpectNoOverlap(shown);

  // The panes' first column a few pixels inside their frames, as an edit
  // control draws it in Windows' own fonts.
  for (int id : {Win32WorkbenchWindow::kLog, Win32WorkbenchWindow::kBus}) {
    HWND pane = window.control(static_cast<Win32WorkbenchWindow::ControlId>(id));
    SetWindowTextW(pane, L"read the 25640");
    const LRESULT first = SendMessageW(pane, EM_POSFROMCHAR, 0, 0);
    EXPECT_GE(static_cast<short>(LOWORD(first)), 2) << id;
  }
}

// The pairs of a file box's filter list: a choice's text and its patterns.
std::vector<std::pair<std::wstring, std::wstring>> Choices(const std::wstring& list) {
  std::vector<std::pair<std::wstring, std::wstring>> choices;
  std::vector<std::wstring> parts;
  for (size_t at = 0; at < list.size();) {
    const size_t end = list.find(L'\0', at);
    if (end == std::wstring::npos || end == at) break;
    parts.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  for (size_t at = 0; at + 1 < parts.size(); at += 2)
    choices.emplace_back(parts[at], parts[at + 1]);
  return choices;
}

bool ListsPattern(const std::wstring& patterns, const std::wstring& pattern) {
  return (L";" + patterns + L";").find(L";" + pattern + L";") != std::wstring::npos;
}

TEST(Win32WorkbenchFileBoxes, OfferEveryEndingTheReadersTake) {
  const std::wstring list = FileBoxFilters();
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list.substr(list.size() - 2), std::wstring(2, L'\0'));  // the list's end
  const auto choices = Choices(list);
  for (const test::ImageEnding& ending : test::kImageEndings) {
    SCOPED_TRACE(ending.ending);
    EXPECT_EQ(FormatFor({}, std::string("chip") + ending.ending), ending.format);
    const std::wstring pattern = L"*" + Wide(ending.ending);
    for (const std::wstring& choice : {std::wstring(L"Images"), Wide(ending.boxChoice)}) {
      bool found = false;
      for (const auto& [text, patterns] : choices) {
        if (text.rfind(choice + L" (", 0) != 0) continue;
        found = true;
        // What the box shows and what it matches.
        EXPECT_TRUE(
            ListsPattern(text.substr(choice.size() + 2, text.size() - choice.size() - 3), pattern))
            << std::string(text.begin(), text.end());
        EXPECT_TRUE(ListsPattern(patterns, pattern));
      }
      EXPECT_TRUE(found) << std::string(choice.begin(), choice.end());
    }
  }
}

}  // namespace
}  // namespace lpt::workbench

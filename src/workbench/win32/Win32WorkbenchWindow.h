#pragma once
// The workbench's Win32 window: a thin view over the presenter. A row of
// buttons for the files, the chip operations and the edits; the part, the
// port and the profile; the hex view; the log and Bus panes; a status bar
// with the progress and Cancel. What the presenter's worker posts arrives
// as a message on the window's thread; the window never touches the port.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "win32kit/ViewWindow.h"
#include "workbench/Workbench.h"
#include "workbench/win32/HexListView.h"
#include "workbench/win32/Win32WorkbenchSettings.h"

namespace lpt::workbench {

inline constexpr const wchar_t* kWorkbenchWindowClass = L"LptEepromWorkbench";

// The file boxes' lpstrFilter: pairs of a choice's text and its patterns,
// each ending in NUL, the list in one more.
std::wstring FileBoxFilters();

class Win32WorkbenchWindow : public WorkbenchView, public ViewWindow {
 public:
  // The controls a caller (the tests, the program) finds by this id.
  enum ControlId : int {
    kOpen = 100,
    kSave,
    kSaveAs,
    kCompare,
    kRead,
    kWrite,
    kVerify,
    kErase,
    kDetect,
    kUndo,
    kRedo,
    kGoTo,
    kFill,
    kNextDifference,
    kValue,
    kPart,
    kPortKind,
    kPortDetail,
    kProfile,
    kAdapter,
    kWordOrder,
    kHex,
    kLog,
    kBus,
    kStatus,
    kProgress,
    kProgressText,
    kCancel,
    kPartLabel,
    kPortLabel,
    kProfileLabel,
    kAdapterLabel,
    kLogLabel,
    kBusLabel,
    kPasses,
    kPassesLabel,
  };

  // settingsPath: read now, written back when the window closes.
  Win32WorkbenchWindow(HINSTANCE instance, const std::string& settingsPath);
  ~Win32WorkbenchWindow() override;
  Win32WorkbenchWindow(const Win32WorkbenchWindow&) = delete;
  Win32WorkbenchWindow& operator=(const Win32WorkbenchWindow&) = delete;

  static void RegisterWindowClass(HINSTANCE instance);

  Workbench& workbench() { return *workbench_; }
  HWND control(ControlId id) const { return GetDlgItem(window(), id); }
  // The command line's choices over the stored ones; false for a part the
  // catalogue does not hold.
  bool UsePart(const PartChoice& part);
  void UsePort(const PortSetting& port);
  bool OpenFile(const std::string& path);
  void Show();
  // Has window close as the person's close does, but without asking about
  // unsaved edits: the program was told to end. Any thread; a window that
  // has gone takes nothing.
  static void PostCloseForInterrupt(HWND window);
  // Shows the window (if not yet shown) and runs the message loop until the
  // window is destroyed.
  void Run();

  // WorkbenchView
  void Post(std::function<void()> task) override;
  void Changed(unsigned what) override;
  void ShowFailure(const std::string& message) override;
  UnsavedAnswer AskUnsaved(const std::string& question) override;
  bool Confirm(const std::string& question) override;
  std::string AskSavePath() override;

 private:
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
  HWND Add(const wchar_t* windowClass, const std::wstring& text, DWORD style, int id,
           DWORD exStyle = 0);
  void CreateControls();
  void Layout();
  void Command(int id, int code);
  // The window's own keys (F5..F8, Ctrl+Z/Y in the hex view), before the
  // focused control sees them; true when taken.
  bool TakeKey(const MSG& message);
  void RunPosted();
  void SyncPickers();
  void ShowProgress();
  void TakePort();
  std::string ValueText() const;
  std::string AskOpenPath(const wchar_t* title);
  void DropFiles(HDROP drop);
  // ask: the unsaved-edit question first (false: the program must end).
  bool Close(bool ask);

  HINSTANCE instance_;
  std::string settingsPath_;
  Win32WorkbenchSettings settings_;
  std::unique_ptr<Workbench> workbench_;
  std::unique_ptr<HexListView> hex_;
  // What the worker thread posts to: the window as made, never reset (a
  // post after the window has gone fails harmlessly).
  HWND postTarget_ = nullptr;
  HFONT uiFont_ = nullptr, fixedFont_ = nullptr;
  // The buttons and the value box, left to right, with their ids.
  std::vector<std::pair<HWND, int>> toolRow_;
  size_t logShown_ = 0;
  bool syncing_ = false;
  bool adapterFocused_ = false;  // the adapter box has the focus

  std::mutex postedLock_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace lpt::workbench

/*
 * Builds the workbench's main window and ties its controls to a Workbench presenter. Control
 * messages come through Handle to Command, which calls the presenter; what has changed comes back
 * through Changed, which refreshes the views concerned. Tasks for the window's thread are queued
 * by Post under a lock and run when the posted message arrives. Layout places the controls anew
 * when the window's size changes or the progress row appears or goes. Close stops the work, stores
 * the settings and destroys the window, in that order.
 */
#include "workbench/win32/Win32WorkbenchWindow.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>

#include "chips/Adapter.h"
#include "formats/ImageFormats.h"
#include "session/Interrupt.h"
#include "win32kit/MessageLoop.h"
#include "win32kit/WideText.h"

namespace lpt::workbench {

namespace {

constexpr const wchar_t* kCaption = L"lpt-eeprom workbench";
// What the worker thread posts: run the queued tasks.
constexpr UINT kRunPosted = WM_APP + 1;
// The program was told to end (the console's Ctrl-C or close).
constexpr UINT kInterruptClose = WM_APP + 2;

// Sizes in pixels. The row and label heights are lower bounds, which Layout raises for a taller
// font.
constexpr int kGap = 4;
constexpr int kRowHeight = 26;
constexpr int kLabelHeight = 16;
constexpr int kPaneHeight = 150;
constexpr int kButtonPadding = 18;

struct ToolButton {
  Win32WorkbenchWindow::ControlId id;
  const wchar_t* caption;
};

// The tool row, left to right; 0 for a gap between groups.
constexpr ToolButton kToolButtons[] = {
    {Win32WorkbenchWindow::kOpen, L"Open..."},
    {Win32WorkbenchWindow::kSave, L"Save"},
    {Win32WorkbenchWindow::kSaveAs, L"Save as..."},
    {Win32WorkbenchWindow::kRead, L"Read"},
    {Win32WorkbenchWindow::kWrite, L"Write"},
    {Win32WorkbenchWindow::kVerify, L"Verify"},
    {Win32WorkbenchWindow::kErase, L"Erase"},
    {Win32WorkbenchWindow::kDetect, L"Detect"},
    {Win32WorkbenchWindow::kUndo, L"Undo"},
    {Win32WorkbenchWindow::kRedo, L"Redo"},
    {Win32WorkbenchWindow::kCompare, L"Compare..."},
    {Win32WorkbenchWindow::kNextDifference, L"Next diff"},
    {Win32WorkbenchWindow::kGoTo, L"Go to"},
    {Win32WorkbenchWindow::kFill, L"Fill"},
};

// A group starts at these: a wider gap before them.
bool StartsGroup(int id) {
  return id == Win32WorkbenchWindow::kRead || id == Win32WorkbenchWindow::kUndo ||
         id == Win32WorkbenchWindow::kGoTo;
}

// The index is both the PortSetting::Kind value and the position in the drop-down list. It must be
// 0 to 3, as it is not checked here.
const wchar_t* PortKindText(int kind) {
  static const wchar_t* const kinds[] = {L"auto", L"direct", L"ppdev", L"simulated socket"};
  return kinds[kind];
}

// Called when a font of the wanted name exists. Returning 0 ends the enumeration, as one match is
// enough.
int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The hex view's and the panes' font: the first fixed-pitch face installed.
HFONT MakeFixedFont() {
  static const wchar_t* const faces[] = {L"Courier New", L"Liberation Mono", L"DejaVu Sans Mono",
                                         L"Courier"};
  HDC dc = GetDC(nullptr);
  // Stands when none of the names is installed; the system then picks a substitute, guided by the
  // fixed-pitch request below.
  const wchar_t* chosen = faces[0];
  for (const wchar_t* face : faces) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // The structure starts zeroed and the last place is not written, so the name stays terminated.
    for (int at = 0; at < LF_FACESIZE - 1 && face[at] != L'\0'; ++at)
      wanted.lfFaceName[at] = face[at];
    bool found = false;
    EnumFontFamiliesExW(dc, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    if (found) {
      chosen = face;
      break;
    }
  }
  ReleaseDC(nullptr, dc);
  // A negative height asks for characters 13 units high, without the font's internal leading; a
  // positive one would mean the whole cell.
  return CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     FIXED_PITCH | FF_MODERN, chosen);
}

// In pixels. The font is selected into the window's device context for the measurement, and the
// old one put back before the context is released.
int TextWidth(HWND window, HFONT font, const std::wstring& text) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return extent.cx;
}

int TextHeight(HWND window, HFONT font) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

// A drop-down list wide enough for its longest choice beside its button.
int PickerWidth(HWND picker, HFONT font) {
  int widest = 0;
  const LRESULT count = SendMessageW(picker, CB_GETCOUNT, 0, 0);
  for (LRESULT item = 0; item < count; ++item) {
    // The length leaves out the terminator that CB_GETLBTEXT also writes; it lands on the string's
    // own closing zero.
    std::wstring text(static_cast<size_t>(SendMessageW(picker, CB_GETLBTEXTLEN, item, 0)), L' ');
    SendMessageW(picker, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()));
    widest = std::max(widest, TextWidth(picker, font, text));
  }
  // The drop-down button is as wide as a vertical scroll bar; the rest is for the borders and a
  // little air.
  return widest + GetSystemMetrics(SM_CXVSCROLL) + 4 * GetSystemMetrics(SM_CXEDGE) + 8;
}

// Units of controls set out left to right, each moved whole onto a new
// line where it would pass the right margin.
class Flow {
 public:
  // x_ is where the last unit ended. While it equals kGap the line is still empty, which Take uses
  // to tell the first unit of a line.
  Flow(int width, int top, int lineHeight) : right_(width - kGap), top_(top), line_(lineHeight) {}

  // The left edge for a unit of this width, gap after the one before it.
  int Take(int width, int gap) {
    // With a width of 400 the right limit is 396. After a unit ending at 304, one of 100 with a
    // gap of 4 would reach 408, so it starts at x = 4 on the next line, 30 lower for a line height
    // of 26. A unit too wide for an empty line stays there, as a new line would not help.
    if (x_ > kGap && x_ + gap + width > right_) {
      x_ = kGap;
      top_ += line_ + kGap;
    } else if (x_ > kGap) {
      x_ += gap;
    }
    const int left = x_;
    x_ += width;
    return left;
  }
  int top() const { return top_; }
  int bottom() const { return top_ + line_; }

 private:
  int right_, top_, line_;
  int x_ = kGap;
};

std::wstring TextOf(HWND control) {
  // One place more for the terminator. The reported length may be larger than the text, so the
  // string is then cut to the number of characters really copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Text of blanks alone is answered early, since no first character is found. For " 0x10 " first is
// 1 and the last is 4, which gives the 4 characters between.
std::wstring Trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// The edit controls want CR LF between lines.
std::wstring WindowsLines(const std::string& text) {
  // "a\nb" becomes "a\r\nb". The input is expected to have bare LF, as a CR is put before each one
  // whatever stands in front of it.
  std::wstring lines;
  for (wchar_t c : WideFromUtf8(text)) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  return lines;
}

}  // namespace

// Builds the list the file boxes take: a shown name, a zero, its patterns joined by semicolons, a
// zero, and so on. A filter named Image with two patterns shows as "Image (*.bin;*.hex)". The
// zeros are added as characters, because a string literal holding one would append nothing.
std::wstring FileBoxFilters() {
  std::wstring filters;
  for (const FileFilter& filter : ImageFileFilters()) {
    std::wstring patterns;
    for (const std::string& pattern : filter.patterns) {
      patterns += (patterns.empty() ? L"" : L";") + WideFromUtf8(pattern);
    }
    filters += WideFromUtf8(filter.name) + L" (" + patterns + L")" + L'\0' + patterns + L'\0';
  }
  filters += L"All files (*.*)";
  filters += L'\0';
  filters += L"*.*";
  // The list ends at an empty string, hence zeros beyond the one that closes the last pattern.
  filters += std::wstring(2, L'\0');  // the list's end
  return filters;
}

// The order matters: the settings give the window its size, the presenter gives the pickers their
// lists, and the controls need the window as parent. The stored choices are applied when the
// controls exist to show them.
Win32WorkbenchWindow::Win32WorkbenchWindow(HINSTANCE instance, const std::string& settingsPath)
    : instance_(instance), settingsPath_(settingsPath) {
  settings_ = LoadWin32Settings(settingsPath_);
  workbench_ = std::make_unique<Workbench>(*this);
  // A stock font belongs to the system, so the destructor deletes the fixed font alone.
  uiFont_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fixedFont_ = MakeFixedFont();
  // Kept as a member of its own for Post, which the worker thread uses.
  postTarget_ = Create(WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT, kWorkbenchWindowClass, kCaption,
                       WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                       settings_.width, settings_.height, nullptr, instance_);
  CreateControls();
  workbench_->ChoosePart(RowOf(workbench_->parts(), settings_.part));
  workbench_->SetPort(settings_.port);
  workbench_->SetProfile(settings_.profile);
  workbench_->SetAdapter(settings_.adapter);
  // Changes reported while hex_ was still null were ignored, so everything is brought up to date
  // once here.
  Changed(kChangedAll);
  Layout();
}

Win32WorkbenchWindow::~Win32WorkbenchWindow() {
  // The worker posts to this window: it must be gone first.
  workbench_->Shutdown();
  // Close may have destroyed the window already.
  if (window() != nullptr) DestroyWindow(window());
  // After the window, so that no control is still using the font.
  DeleteObject(fixedFont_);
}

// Must run before a window is constructed, because Create names this class and the controls need
// the common control classes loaded.
void Win32WorkbenchWindow::RegisterWindowClass(HINSTANCE instance) {
  INITCOMMONCONTROLSEX common{
      sizeof(INITCOMMONCONTROLSEX),
      ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&common);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ViewWindow::WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  // A system colour stands in for a brush as its index plus one, since zero would mean no brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kWorkbenchWindowClass;
  RegisterClassExW(&windowClass);
}

// Makes a child at a placeholder size, which Layout replaces. For a child window the menu argument
// carries the control's id, the number its WM_COMMAND messages bring back.
HWND Win32WorkbenchWindow::Add(const wchar_t* windowClass, const std::wstring& text, DWORD style,
                               int id, DWORD exStyle) {
  HWND child = CreateWindowExW(
      exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window(),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont_), FALSE);
  return child;
}

void Win32WorkbenchWindow::CreateControls() {
  // Controls are reached by Tab in the order they are made, so the value box goes in right after
  // "Next diff", where it also stands on screen.
  for (const ToolButton& button : kToolButtons) {
    toolRow_.push_back(
        {Add(L"BUTTON", button.caption, WS_TABSTOP | BS_PUSHBUTTON, button.id), button.id});
    if (button.id == kNextDifference) {
      // Go to and Fill take their address or value from this box.
      toolRow_.push_back(
          {Add(L"EDIT", L"0x0", WS_TABSTOP | ES_AUTOHSCROLL, kValue, WS_EX_CLIENTEDGE), kValue});
    }
  }

  Add(L"STATIC", L"Part", SS_LEFT, kPartLabel);
  HWND part = Add(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kPart);
  // The list is not sorted, so an item's position is the row number that ChoosePart and partRow
  // use.
  for (const PartRow& row : workbench_->parts()) {
    SendMessageW(part, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(row.label).c_str()));
  }
  Add(L"STATIC", L"Port", SS_LEFT, kPortLabel);
  HWND kind = Add(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kPortKind);
  // Added in the order of the port kinds, so that the selected position can be cast to one.
  for (int at = 0; at < 4; ++at) {
    SendMessageW(kind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PortKindText(at)));
  }
  Add(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, kPortDetail, WS_EX_CLIENTEDGE);
  // A built-in adapter from the list, or a profile file's path typed in.
  Add(L"STATIC", L"Adapter", SS_LEFT, kAdapterLabel);
  HWND adapter =
      Add(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, kAdapter);
  for (const Adapter& builtIn : BuiltInAdapters()) {
    SendMessageW(adapter, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(WideFromUtf8(builtIn.name).c_str()));
  }
  Add(L"STATIC", L"Profile", SS_LEFT, kProfileLabel);
  HWND profile = Add(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kProfile);
  for (const std::string& name : TimingProfiles()) {
    SendMessageW(profile, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(name).c_str()));
  }
  Add(L"STATIC", L"Passes", SS_LEFT, kPassesLabel);
  HWND passes = Add(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kPasses);
  // Position 0 stands for one pass, so the two differ by one when the selection is read or set.
  for (uint32_t count = 1; count <= Workbench::kMostPasses; ++count) {
    SendMessageW(passes, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(WideFromUtf8(std::to_string(count)).c_str()));
  }
  // The positions carry the meaning: 0 is low byte first, 1 is high byte first. Command and
  // SyncPickers rely on it.
  HWND order = Add(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kWordOrder);
  SendMessageW(order, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"files low byte first"));
  SendMessageW(order, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"files high byte first"));

  // A non-null hex_ is the sign that Changed, WM_SIZE and WM_NOTIFY may do their work. What the
  // list sends while it is being constructed still finds it null and gets default handling.
  hex_ = std::make_unique<HexListView>(*workbench_, window(), instance_, kHex, fixedFont_);

  Add(L"STATIC", L"Log", SS_LEFT, kLogLabel);
  Add(L"STATIC", L"Bus (the simulated socket's frames of the last operation)", SS_LEFT, kBusLabel);
  for (int id : {kLog, kBus}) {
    // The log wraps its long lines; the Bus pane keeps a frame a line.
    const DWORD wrap = id == kLog ? 0 : WS_HSCROLL | ES_AUTOHSCROLL;
    HWND pane = Add(L"EDIT", L"",
                    WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | wrap,
                    id, WS_EX_CLIENTEDGE);
    // Replaces the interface font that Add has just set.
    SendMessageW(pane, WM_SETFONT, reinterpret_cast<WPARAM>(fixedFont_), FALSE);
    // After the font, which sets its own: the first column clear of the frame.
    SendMessageW(pane, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(4, 4));
    SendMessageW(pane, EM_SETLIMITTEXT, 0, 0);  // a long log is not cut at 32 KB
  }

  Add(PROGRESS_CLASSW, L"", 0, kProgress);
  Add(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, kProgressText);
  Add(L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, kCancel);
  Add(STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, kStatus);
}

// The tool row and pickers are set out from the top, the status bar, progress row and panes from
// the bottom, and the hex view takes what is left between. Widths come from the texts as measured
// now, so the rows may break differently at each call.
void Win32WorkbenchWindow::Layout() {
  RECT client{};
  GetClientRect(window(), &client);
  const int width = client.right;
  HWND status = control(kStatus);
  // The status bar places itself along the parent's bottom edge on this message, so its height is
  // read afterwards.
  SendMessageW(status, WM_SIZE, 0, 0);
  RECT statusRect{};
  GetWindowRect(status, &statusRect);
  const int statusHeight = statusRect.bottom - statusRect.top;
  // The right edges of the two parts: in a client area 980 wide the first ends at 720, and -1 runs
  // the second to the border.
  const int parts[] = {std::max(width - 260, 100), -1};
  SendMessageW(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));

  // Everything is measured in the fonts the system has given, which where
  // Windows' own are missing (Wine) are wider or taller than designed.
  const int textHeight = TextHeight(window(), uiFont_);
  // A font 20 pixels high gives rows of 30, while one of 13 keeps the minimum of 26.
  const int rowHeight = std::max(kRowHeight, textHeight + 10);
  const int labelHeight = std::max(kLabelHeight, textHeight + 2);
  auto place = [](HWND control, int x, int y, int w, int h) {
    // Not copied: a pane moved by the progress row showing or going would
    // otherwise keep a stale strip of what was drawn at its old place.
    SetWindowPos(control, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  };

  Flow tools(width, kGap, rowHeight);
  for (const auto& [button, id] : toolRow_) {
    const int gap = StartsGroup(id) ? 4 * kGap : kGap;
    if (id == kValue) {
      // The value box is an edit's height, centred on the buttons' row.
      const int w = std::max(70, TextWidth(button, uiFont_, L"0x00000") + 12);
      // Take may start a new line, so top() has to be read after it.
      const int x = tools.Take(w, gap);
      place(button, x, tools.top() + 2, w, rowHeight - 4);
    } else {
      const int w = std::max(TextWidth(button, uiFont_, TextOf(button)) + kButtonPadding, 50);
      const int x = tools.Take(w, gap);
      place(button, x, tools.top(), w, rowHeight);
    }
  }

  // A label and its pickers move onto a new line together.
  Flow pickers(width, tools.bottom() + kGap, rowHeight);
  // Measures the label and its boxes as one width, takes that from the flow, then places the
  // pieces from left to right. A label id of 0 means there is no label.
  auto unit = [&](int labelId, std::initializer_list<std::pair<int, int>> boxes) {
    HWND label = labelId != 0 ? control(static_cast<ControlId>(labelId)) : nullptr;
    const int labelWidth = label != nullptr ? TextWidth(label, uiFont_, TextOf(label)) + kGap : 0;
    int total = labelWidth;
    // A gap goes before a box once there is one in front of it. A label of 34 with boxes of 100
    // and 200 gives 34 + 100 + 204 = 338.
    for (const auto& [id, w] : boxes) total += w + (total > labelWidth ? kGap : 0);
    int x = pickers.Take(total, 2 * kGap);
    if (label != nullptr) {
      place(label, x, pickers.top() + (rowHeight - labelHeight) / 2, labelWidth, labelHeight);
      x += labelWidth;
    }
    // An edit box is made 4 lower than the row and shifted down by 2, which centres it beside the
    // drop-down lists.
    for (const auto& [id, w] : boxes) {
      const bool edit = id == kPortDetail;
      // A drop-down list's height is its list's when open.
      place(control(static_cast<ControlId>(id)), x, pickers.top() + (edit ? 2 : 0), w,
            edit ? rowHeight - 4 : 400);
      x += w + kGap;
    }
  };
  // Wide enough for a detail of this length, and at least 200 pixels.
  const int detailWidth =
      std::max(200, TextWidth(window(), uiFont_, L"25640,time=virtual,image=chip.bin") + 12);
  unit(kPartLabel, {{kPart, PickerWidth(control(kPart), uiFont_)}});
  unit(kPortLabel,
       {{kPortKind, PickerWidth(control(kPortKind), uiFont_)}, {kPortDetail, detailWidth}});
  unit(kAdapterLabel, {{kAdapter, PickerWidth(control(kAdapter), uiFont_) + 24}});
  unit(kProfileLabel, {{kProfile, PickerWidth(control(kProfile), uiFont_)}});
  unit(kPassesLabel, {{kPasses, PickerWidth(control(kPasses), uiFont_)}});
  unit(0, {{kWordOrder, PickerWidth(control(kWordOrder), uiFont_)}});

  const bool busy = workbench_->Busy();
  // When idle the progress row takes no room and the panes reach down to the status bar. That is
  // why Changed lays out again when the busy state turns.
  const int progressHeight = busy ? rowHeight + kGap : 0;
  const int bottom = client.bottom - statusHeight - progressHeight;
  const int paneTop = bottom - kPaneHeight - kGap;
  const int hexTop = pickers.bottom() + kGap;
  // The hex view keeps at least 40 pixels of height, even where the rows above and the panes below
  // leave less.
  place(hex_->window(), kGap, hexTop, width - 2 * kGap,
        std::max(paneTop - labelHeight - kGap - hexTop, 40));
  // The log gets three fifths of the width without its three gaps: for 980 that is 968 * 3 / 5 =
  // 580, and the Bus pane gets the other 388.
  const int logWidth = (width - 3 * kGap) * 3 / 5;
  place(control(kLogLabel), kGap, paneTop - labelHeight, logWidth, labelHeight);
  place(control(kBusLabel), 2 * kGap + logWidth, paneTop - labelHeight, width - 3 * kGap - logWidth,
        labelHeight);
  place(control(kLog), kGap, paneTop, logWidth, kPaneHeight);
  place(control(kBus), 2 * kGap + logWidth, paneTop, width - 3 * kGap - logWidth, kPaneHeight);

  const int progressTop = bottom + kGap / 2;
  HWND cancel = control(kCancel);
  const int cancelWidth = std::max(80, TextWidth(cancel, uiFont_, TextOf(cancel)) + kButtonPadding);
  // The progress controls are placed while hidden too, so they stand right when ShowProgress shows
  // them.
  place(control(kProgress), kGap, progressTop + 4, 220, rowHeight - 8);
  place(cancel, width - kGap - cancelWidth, progressTop, cancelWidth, rowHeight);
  place(control(kProgressText), 220 + 3 * kGap, progressTop, width - 220 - cancelWidth - 6 * kGap,
        rowHeight);
  // Drawn whole again, frames and scroll bars too.
  RedrawWindow(window(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// False when the list has no such part; the present choice is then kept.
bool Win32WorkbenchWindow::UsePart(const PartChoice& part) {
  const size_t row = RowOf(workbench_->parts(), part);
  if (row >= workbench_->parts().size()) return false;
  workbench_->ChoosePart(row);
  return true;
}

void Win32WorkbenchWindow::UsePort(const PortSetting& port) {
  workbench_->SetPort(port);
}

bool Win32WorkbenchWindow::OpenFile(const std::string& path) {
  return workbench_->Open(path);
}

void Win32WorkbenchWindow::Show() {
  ShowWindow(window(), SW_SHOWNORMAL);
  UpdateWindow(window());
  SetFocus(hex_->window());
}

// The loop is given TakeKey, whose result says whether a key was used up here.
void Win32WorkbenchWindow::Run() {
  if (!IsWindowVisible(window())) Show();
  RunMessageLoop(window(), [this](const MSG& message) { return TakeKey(message); });
}

// Returns true for a key that was acted on. The window may be gone by the time a last message
// comes through, hence the test for null.
bool Win32WorkbenchWindow::TakeKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || window() == nullptr) return false;
  // The operations' keys, wherever the focus is in the window.
  static const struct {
    WPARAM key;
    int id;
  } keys[] = {{VK_F5, kRead}, {VK_F6, kWrite}, {VK_F7, kVerify}, {VK_F8, kNextDifference}};
  bool taken = false;
  // A key does what a click on its button would, and nothing while that button is disabled. During
  // an operation F5, F6 and F7 are therefore off, while F8 still works, since Changed does not
  // disable "Next diff".
  for (const auto& key : keys) {
    if (message.wParam == key.key && IsWindowEnabled(control(static_cast<ControlId>(key.id)))) {
      Command(key.id, BN_CLICKED);
      taken = true;
    }
  }
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // Tied to the hex view having the focus, so that Ctrl+Z in an edit box stays with that box.
  if (!taken && ctrl && message.hwnd == hex_->window()) {
    if (message.wParam == 'Z') workbench_->Undo();
    if (message.wParam == 'Y') workbench_->Redo();
    taken = message.wParam == 'Z' || message.wParam == 'Y';
  }
  return taken;
}

// May be called from another thread. The task is in the queue before the message is sent, so the
// message cannot be handled too early to find it, and the lock is dropped before posting.
void Win32WorkbenchWindow::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> hold(postedLock_);
    posted_.push_back(std::move(task));
  }
  PostMessageW(postTarget_, kRunPosted, 0, 0);
}

// Takes the whole queue under the lock and runs it without, so a task may itself call Post and the
// worker is not held up. One run can serve several messages; the later ones then find the queue
// empty and do nothing. Tasks run in the order they were posted.
void Win32WorkbenchWindow::RunPosted() {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> hold(postedLock_);
    tasks.swap(posted_);
  }
  for (const std::function<void()>& task : tasks) task();
}

// Takes a set of flags, and one call may carry several. It runs on the window's thread, as it
// touches the controls directly.
void Win32WorkbenchWindow::Changed(unsigned what) {
  if (hex_ == nullptr) return;  // still being built
  if (what & kChangedBuffer) hex_->Refresh();
  if (what & kChangedLog) {
    HWND log = control(kLog);
    const std::vector<LogLine>& lines = workbench_->log();
    std::string text;
    for (; logShown_ < lines.size(); ++logShown_) {
      text += (lines[logShown_].failure ? "! " : "") + lines[logShown_].text + "\n";
    }
    // An empty selection at the end makes the replacement an append, which spares setting the
    // whole log again. FALSE keeps it out of the undo buffer.
    const int end = GetWindowTextLengthW(log);
    SendMessageW(log, EM_SETSEL, end, end);
    SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WindowsLines(text).c_str()));
    SendMessageW(log, EM_SCROLLCARET, 0, 0);
  }
  if (what & kChangedBus) {
    std::string text;
    for (const BusRow& line : workbench_->bus()) {
      std::string time = BusTime(line.ns);
      // Right-aligned in 14 places so the frames line up in the fixed font: a time of 9 characters
      // gets 5 blanks in front. A longer one is left whole.
      if (time.size() < 14) time.insert(0, 14 - time.size(), ' ');
      text += time + "  " + line.text + "\n";
    }
    SetWindowTextW(control(kBus), WindowsLines(text).c_str());
  }
  // Title and status texts are refreshed for a change of the buffer as well as of the state.
  if (what & (kChangedBuffer | kChangedState)) {
    SetWindowTextW(window(), WideFromUtf8(workbench_->Title()).c_str());
    SendMessageW(control(kStatus), SB_SETTEXTW, 0,
                 reinterpret_cast<LPARAM>(WideFromUtf8(workbench_->StatusText()).c_str()));
    SendMessageW(control(kStatus), SB_SETTEXTW, 1,
                 reinterpret_cast<LPARAM>(WideFromUtf8(workbench_->CursorText()).c_str()));
  }
  if (what & kChangedState) {
    const bool busy = workbench_->Busy();
    // What would start another operation or change its setup is off while one runs. Saving, "Go
    // to" and "Next diff" are not listed and stay usable.
    for (int id : {kRead, kWrite, kVerify, kErase, kDetect, kOpen, kCompare, kPart, kPortKind,
                   kPortDetail, kAdapter, kProfile, kPasses, kWordOrder, kFill}) {
      EnableWindow(control(static_cast<ControlId>(id)), !busy);
    }
    EnableWindow(control(kUndo), !busy && workbench_->buffer().CanUndo());
    EnableWindow(control(kRedo), !busy && workbench_->buffer().CanRedo());
    // After the loop above, because it decides anew on the word order picker, which the loop
    // enables without regard to the word size.
    SyncPickers();
    // Read before ShowProgress alters it. The layout is redone when the row appears or goes, not
    // at each change of state.
    const bool shown = IsWindowVisible(control(kCancel)) != FALSE;
    ShowProgress();
    if (shown != busy) Layout();
  }
  if (what & kChangedProgress) ShowProgress();
}

// Copies the presenter's choices into the controls. Setting them can send notifications back to
// Command, which ignores them while syncing_ is set; they arrive within the calls made here, so
// clearing the flag at the end is enough.
void Win32WorkbenchWindow::SyncPickers() {
  syncing_ = true;
  SendMessageW(control(kPart), CB_SETCURSEL, workbench_->partRow(), 0);
  const PortSetting& port = workbench_->port();
  SendMessageW(control(kPortKind), CB_SETCURSEL, static_cast<WPARAM>(port.kind), 0);
  HWND detail = control(kPortDetail);
  // The box is left alone while it has the focus, so that half-typed text is not overwritten.
  if (GetFocus() != detail) SetWindowTextW(detail, WideFromUtf8(port.detail).c_str());
  // An automatic port takes no detail here, so the box is hidden. SW_SHOWNA shows it without
  // activating it.
  ShowWindow(detail, port.kind == PortSetting::Kind::Auto ? SW_HIDE : SW_SHOWNA);
  // Not while the person types a path into it.
  if (!adapterFocused_) {
    SetWindowTextW(control(kAdapter), WideFromUtf8(workbench_->adapter()).c_str());
  }
  const std::wstring profile = WideFromUtf8(workbench_->profile());
  // -1 starts the search at the top of the list.
  SendMessageW(control(kProfile), CB_SELECTSTRING, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(profile.c_str()));
  SendMessageW(control(kPasses), CB_SETCURSEL, workbench_->passes() - 1, 0);
  // The order of bytes in a word is a choice for 16-bit words alone, so the picker is off for
  // other widths as well as during an operation.
  const bool sixteen = workbench_->plan().wordBits == 16;
  HWND order = control(kWordOrder);
  EnableWindow(order, sixteen && !workbench_->Busy());
  SendMessageW(order, CB_SETCURSEL, workbench_->bigEndianWords() ? 1 : 0, 0);
  syncing_ = false;
}

void Win32WorkbenchWindow::ShowProgress() {
  const bool busy = workbench_->Busy();
  for (int id : {kProgress, kProgressText, kCancel}) {
    ShowWindow(control(static_cast<ControlId>(id)), busy ? SW_SHOWNA : SW_HIDE);
  }
  if (!busy) return;
  const ProgressState state = workbench_->progress();
  HWND bar = control(kProgress);
  // The bar's range is 16 bits on the oldest controls: scaled to 1000 steps.
  SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
  // A total of zero counts as 1, which keeps the division valid. 512 of 2048 bytes give 512 * 1000
  // / 2048 = 250 steps of the bar.
  const uint64_t total = std::max<uint64_t>(state.total, 1);
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(state.done * 1000 / total), 0);
  // With no name for the work, the text already shown is left as it is.
  if (state.what.empty()) return;
  SetWindowTextW(control(kProgressText),
                 WideFromUtf8(state.what + ": " + ProgressText(state)).c_str());
}

// Kind and detail are read together and handed over as one setting, whichever of the two controls
// was changed. A negative index means that nothing is selected, and no port is set then.
void Win32WorkbenchWindow::TakePort() {
  const LRESULT kind = SendMessageW(control(kPortKind), CB_GETCURSEL, 0, 0);
  if (kind < 0 || kind > 3) return;
  workbench_->SetPort(
      {static_cast<PortSetting::Kind>(kind), Utf8FromWide(Trimmed(TextOf(control(kPortDetail))))});
}

std::string Win32WorkbenchWindow::ValueText() const {
  return Utf8FromWide(Trimmed(TextOf(control(kValue))));
}

// Handles what a click, a picker or a shortcut asks for. The notification code is tested case by
// case, since edit boxes and lists send other codes under the same id, such as gaining the focus.
void Win32WorkbenchWindow::Command(int id, int code) {
  if (syncing_) return;
  switch (id) {
    case kOpen:
      if (code == BN_CLICKED) {
        // An empty path means that the person cancelled the file box.
        const std::string path = AskOpenPath(L"Open an image");
        if (!path.empty()) OpenFile(path);
      }
      break;
    case kSave:
      if (code == BN_CLICKED) workbench_->Save();
      break;
    case kSaveAs:
      if (code == BN_CLICKED) {
        const std::string path = AskSavePath();
        if (!path.empty()) workbench_->SaveAs(path);
      }
      break;
    case kCompare:
      if (code == BN_CLICKED) {
        const std::string path = AskOpenPath(L"Compare the buffer with");
        if (!path.empty()) workbench_->Compare(path);
      }
      break;
    // These five ids must stay consecutive from kRead and follow the values of Operation, because
    // the difference is cast to one.
    case kRead:
    case kWrite:
    case kVerify:
    case kErase:
    case kDetect:
      // The buttons stand in the order of the operations.
      if (code == BN_CLICKED) workbench_->Start(static_cast<Operation>(id - kRead));
      break;
    case kUndo:
      if (code == BN_CLICKED) workbench_->Undo();
      break;
    case kRedo:
      if (code == BN_CLICKED) workbench_->Redo();
      break;
    case kGoTo:
      // An accepted address moves the focus to the hex view; a refused one leaves it where it was,
      // to be corrected.
      if (code == BN_CLICKED && workbench_->GoTo(ValueText())) SetFocus(hex_->window());
      break;
    case kFill:
      if (code == BN_CLICKED) workbench_->FillSelection(ValueText());
      break;
    case kNextDifference:
      // The message takes the place of the cursor text, until Changed next writes that part of the
      // status bar.
      if (code == BN_CLICKED && !workbench_->NextDifference()) {
        SendMessageW(control(kStatus), SB_SETTEXTW, 1,
                     reinterpret_cast<LPARAM>(L"No byte differs"));
      }
      break;
    case kPart:
      if (code == CBN_SELCHANGE) {
        const LRESULT row = SendMessageW(control(kPart), CB_GETCURSEL, 0, 0);
        // When the presenter refuses the part, the picker has already moved and is set back to the
        // row in use.
        if (row < 0 || !workbench_->ChoosePart(static_cast<size_t>(row))) SyncPickers();
      }
      break;
    case kPortKind:
      if (code == CBN_SELCHANGE) TakePort();
      break;
    case kPortDetail:
      // Taken when the box is left, not at each letter, so an unfinished detail is not passed on.
      if (code == EN_KILLFOCUS) TakePort();
      break;
    case kAdapter:
      if (code == CBN_SELCHANGE) {
        const LRESULT row = SendMessageW(control(kAdapter), CB_GETCURSEL, 0, 0);
        // The list was filled from BuiltInAdapters in order, so the position serves as the index.
        if (row >= 0 && static_cast<size_t>(row) < BuiltInAdapters().size()) {
          workbench_->SetAdapter(BuiltInAdapters()[static_cast<size_t>(row)].name);
        }
      } else if (code == CBN_SETFOCUS) {
        // The focus goes to the edit box inside the drop-down list, so comparing GetFocus with the
        // control, as is done for the port's detail, would not notice it. SyncPickers looks at
        // this flag instead.
        adapterFocused_ = true;
      } else if (code == CBN_KILLFOCUS) {
        // Cleared before the adapter is set, so that a sync that follows may write the accepted
        // name into the box.
        adapterFocused_ = false;
        workbench_->SetAdapter(Utf8FromWide(TextOf(control(kAdapter))));
      }
      break;
    case kProfile:
      if (code == CBN_SELCHANGE) {
        workbench_->SetProfile(Utf8FromWide(TextOf(control(kProfile))));
      }
      break;
    case kPasses:
      if (code == CBN_SELCHANGE) {
        const LRESULT row = SendMessageW(control(kPasses), CB_GETCURSEL, 0, 0);
        if (row >= 0) workbench_->SetPasses(static_cast<uint32_t>(row) + 1);
      }
      break;
    case kWordOrder:
      if (code == CBN_SELCHANGE) {
        workbench_->SetBigEndianWords(SendMessageW(control(kWordOrder), CB_GETCURSEL, 0, 0) == 1);
      }
      break;
    case kCancel:
      if (code == BN_CLICKED) {
        // Asks the operation to stop; the text tells of the wait until progress or a change of
        // state replaces it.
        workbench_->Cancel();
        SetWindowTextW(control(kProgressText), L"cancelling...");
      }
      break;
    case IDOK: {
      // Enter in a box: the port typed there is taken, an address gone to.
      HWND focus = GetFocus();
      if (focus == control(kPortDetail)) TakePort();
      if (focus == control(kValue)) Command(kGoTo, BN_CLICKED);
      break;
    }
    default:
      break;
  }
}

std::string Win32WorkbenchWindow::AskOpenPath(const wchar_t* title) {
  // Empty at the start, as the box would take text found here for a suggested file name.
  wchar_t path[MAX_PATH] = {};
  OPENFILENAMEW box{};
  box.lStructSize = sizeof box;
  box.hwndOwner = window();
  // The box keeps a mere pointer to the filters, so the string has to live until the call returns.
  const std::wstring filters = FileBoxFilters();
  box.lpstrFilter = filters.c_str();
  box.lpstrFile = path;
  box.nMaxFile = MAX_PATH;
  box.lpstrTitle = title;
  box.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  // Cancelling and failing both give an empty path, which Command treats as nothing chosen.
  return GetOpenFileNameW(&box) ? Utf8FromWide(path) : std::string();
}

std::string Win32WorkbenchWindow::AskSavePath() {
  wchar_t path[MAX_PATH] = {};
  OPENFILENAMEW box{};
  box.lStructSize = sizeof box;
  box.hwndOwner = window();
  const std::wstring filters = FileBoxFilters();
  box.lpstrFilter = filters.c_str();
  box.lpstrFile = path;
  box.nMaxFile = MAX_PATH;
  box.lpstrTitle = L"Save the buffer";
  // Added to a name typed without an extension: "chip" is saved as "chip.bin".
  box.lpstrDefExt = L"bin";
  box.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  return GetSaveFileNameW(&box) ? Utf8FromWide(path) : std::string();
}

void Win32WorkbenchWindow::ShowFailure(const std::string& message) {
  MessageBoxW(window(), WideFromMessage(message).c_str(), kCaption, MB_OK | MB_ICONWARNING);
}

// Anything but Yes or No, including Esc and the box's close button, counts as staying, so unsaved
// work is not dropped by accident.
UnsavedAnswer Win32WorkbenchWindow::AskUnsaved(const std::string& question) {
  const int answer = MessageBoxW(window(), WideFromUtf8(question).c_str(), kCaption,
                                 MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDYES) return UnsavedAnswer::Save;
  if (answer == IDNO) return UnsavedAnswer::Discard;
  return UnsavedAnswer::Stay;
}

bool Win32WorkbenchWindow::Confirm(const std::string& question) {
  return MessageBoxW(window(), WideFromUtf8(question).c_str(), kCaption,
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Win32WorkbenchWindow::DropFiles(HDROP drop) {
  wchar_t path[MAX_PATH] = {};
  // Of several dropped files the first is taken. The path is copied out before DragFinish frees
  // the handle.
  const bool one = DragQueryFileW(drop, 0, path, MAX_PATH) > 0;
  DragFinish(drop);
  if (one) OpenFile(Utf8FromWide(path));
}

// Posts instead of closing directly: a message can be posted from any thread, but a window can be
// destroyed by its own thread alone.
void Win32WorkbenchWindow::PostCloseForInterrupt(HWND window) {
  PostMessageW(window, kInterruptClose, 0, 0);
}

// With ask set, the person may refuse and everything stays as it was. Past that point the close
// goes through: the work stops first, the settings are read from the presenter while it still
// holds them, and the window goes last.
bool Win32WorkbenchWindow::Close(bool ask) {
  if (ask && !workbench_->MayClose()) return false;
  // Closing during an operation cancels it; the socket is powered down.
  workbench_->Shutdown();
  settings_.part = workbench_->parts()[workbench_->partRow()].part;
  settings_.port = workbench_->port();
  settings_.profile = workbench_->profile();
  settings_.adapter = workbench_->adapter();
  RECT frame{};
  // A minimised or maximised window keeps the size loaded at the start. The whole frame is
  // measured, which is also what Create takes, so the window does not grow from run to run.
  if (!IsIconic(window()) && !IsZoomed(window()) && GetWindowRect(window(), &frame)) {
    settings_.width = frame.right - frame.left;
    settings_.height = frame.bottom - frame.top;
  }
  // A failure to write does not hold up the close.
  SaveWin32Settings(settingsPath_, settings_);
  // Brings WM_DESTROY, whose quit message ends the message loop.
  DestroyWindow(window());
  return true;
}

LRESULT Win32WorkbenchWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      LRESULT result = 0;
      // The hex view answers for its own list and returns false for other senders, which then get
      // default handling.
      if (hex_ != nullptr && hex_->Notify(*reinterpret_cast<const NMHDR*>(lParam), result)) {
        return result;
      }
      break;
    }
    case kRunPosted:
      RunPosted();
      return 0;
    case WM_SIZE:
      if (hex_ != nullptr) Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {640, 420};
      return 0;
    }
    case WM_DROPFILES:
      DropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_CLOSE:
      // Not passed on to Default, which would destroy the window even when the person chose to
      // stay.
      Close(true);
      return 0;
    case kInterruptClose:
      Close(false);
      return 0;
    case WM_QUERYENDSESSION:
      // Agrees at once and without a question; the closing itself waits for WM_ENDSESSION, which
      // also tells whether the session really ends.
      return TRUE;
    case WM_ENDSESSION:
      // Log-off or shut-down: the system may end the process as soon as this
      // returns, so the whole close (the operation cancelled, the socket
      // powered down, the settings written back) happens here.
      if (wParam != FALSE) {
        RaiseInterrupt("the session ending");
        Close(false);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

}  // namespace lpt::workbench

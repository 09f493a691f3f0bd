#include "ui/win32/Win32FormView.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "session/Interrupt.h"
#include "support/FileUnit.h"
#include "ui/CaptionFit.h"
#include "win32kit/MessageLoop.h"
#include "win32kit/WideText.h"

namespace lpt {

namespace {

// Child control identifiers: this base plus the control's declaration index.
constexpr int kFirstControlId = 100;
constexpr int kPointsPerInch = 72;

// Each side of a push button: its 2-pixel raised frame, the focus rectangle
// just inside it and a pixel's gap to the caption.
constexpr int kButtonMarginPx = 4;
// A greyed caption is drawn embossed, its light copy a pixel to the right.
constexpr int kEmbossPx = 1;

HFONT MakeFont(const std::string& face, int pixelHeight, BYTE charset, BYTE pitchAndFamily) {
  // A negative height asks for the character height, as a point size does.
  return CreateFontW(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily,
                     WideFromUtf8(face).c_str());
}

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

// Measures on a screen device context, in the Cyrillic set the captions need
// (a bitmap MS Sans Serif has one code page, and it may not be that one).
class Win32CaptionMeasure final : public CaptionMeasure {
 public:
  Win32CaptionMeasure() : dc_(GetDC(nullptr)) {}
  ~Win32CaptionMeasure() override { ReleaseDC(nullptr, dc_); }
  Win32CaptionMeasure(const Win32CaptionMeasure&) = delete;
  Win32CaptionMeasure& operator=(const Win32CaptionMeasure&) = delete;

  bool HasFace(const std::string& face) const override {
    LOGFONTW wanted{};
    wanted.lfCharSet = RUSSIAN_CHARSET;
    const std::wstring name = WideFromUtf8(face);
    if (name.size() >= LF_FACESIZE) return false;
    name.copy(wanted.lfFaceName, name.size());
    bool found = false;
    EnumFontFamiliesExW(dc_, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
  }

  int ButtonWidth(const std::string& face, int pixelSize,
                  const std::string& caption) const override {
    return TextWidth(face, pixelSize, caption) + 2 * kButtonMarginPx + kEmbossPx;
  }

  // The face the system gives where none of ours is installed: what it puts
  // in place of the form's own.
  std::string Substitute(const FontStyle& style) const {
    HFONT font = MakeFont(style.face, style.pixelHeight, RUSSIAN_CHARSET, DEFAULT_PITCH);
    HGDIOBJ old = SelectObject(dc_, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc_, LF_FACESIZE, face);
    SelectObject(dc_, old);
    DeleteObject(font);
    return face[0] != L'\0' ? Utf8FromWide(face) : style.face;
  }

 private:
  int TextWidth(const std::string& face, int pixelSize, const std::string& text) const {
    HFONT font = MakeFont(face, pixelSize, RUSSIAN_CHARSET, DEFAULT_PITCH | FF_DONTCARE);
    HGDIOBJ old = SelectObject(dc_, font);
    const std::wstring wide = WideFromUtf8(text);
    SIZE extent{};
    GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &extent);
    SelectObject(dc_, old);
    DeleteObject(font);
    return extent.cx;
  }

  HDC dc_;
};

const wchar_t* ClassFor(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton:
      return L"BUTTON";
    case ControlKind::Label:
      return L"STATIC";
    case ControlKind::Edit:
    case ControlKind::Memo:
      return L"EDIT";
  }
  return L"STATIC";
}

DWORD StyleFor(const Control& control) {
  DWORD style = WS_CHILD;
  if (control.visible) style |= WS_VISIBLE;
  if (!control.enabled) style |= WS_DISABLED;
  if (control.tabOrder != kNoTabStop) style |= WS_TABSTOP;
  switch (control.kind) {
    case ControlKind::PushButton:
      style |= BS_PUSHBUTTON;
      break;
    case ControlKind::Label:
      style |= SS_LEFT | SS_NOPREFIX;
      break;
    case ControlKind::Edit:
      style |= ES_AUTOHSCROLL;
      break;
    case ControlKind::Memo:
      // No ES_AUTOHSCROLL: long lines wrap at the control's width.
      style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL;
      break;
  }
  return style;
}

DWORD ExStyleFor(ControlKind kind) {
  return kind == ControlKind::Edit || kind == ControlKind::Memo ? WS_EX_CLIENTEDGE : 0;
}

// The error boxes' title: the program's name without its extension.
std::wstring ProgramTitle() {
  std::string name = ExeName;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return WideFromUtf8(name);
}

}  // namespace

Win32FormView::Win32FormView(TForm1& form, HINSTANCE instance)
    : Win32FormView(form, instance, kFormFaces) {}

Win32FormView::Win32FormView(TForm1& form, HINSTANCE instance, std::span<const char* const> faces)
    : form_(form), instance_(instance), errorTitle_(ProgramTitle()) {
  Create(WS_EX_CONTROLPARENT, kFormWindowClass, WideFromUtf8(kFormCaption).c_str(),
         WS_OVERLAPPEDWINDOW, kFormLeft, kFormTop, kFormWidth, kFormHeight, nullptr, instance_);
  ChooseFonts(faces);
  CreateControls();
  Refresh();
}

Win32FormView::~Win32FormView() {
  if (window() != nullptr) DestroyWindow(window());
  DeleteObject(formFont_);
  DeleteObject(memoFont_);
}

void Win32FormView::RegisterWindowClass(HINSTANCE instance) {
  INITCOMMONCONTROLSEX common{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&common);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ViewWindow::WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kFormWindowClass;
  RegisterClassExW(&windowClass);
}

void Win32FormView::ChooseFonts(std::span<const char* const> faces) {
  const Win32CaptionMeasure measure;
  RECT client{};
  GetClientRect(window(), &client);
  const FontFit fit =
      FitCaptions(form_, client.right - client.left, measure, faces, measure.Substitute(kFormFont));
  // The captions are Russian: the Cyrillic set is asked for even where the
  // system's own set is another.
  formFont_ = MakeFont(fit.face, fit.pixelSize, RUSSIAN_CHARSET, DEFAULT_PITCH | FF_DONTCARE);
  widths_ = fit.widths;
  fontChoice_ = {fit.face, fit.pixelSize};
  const std::string memoFace = FirstInstalledFace(kMemoFaces, measure, kMemoFont.face);
  memoFont_ =
      MakeFont(memoFace, kMemoFont.pixelHeight,
               kMemoFont.cyrillic ? RUSSIAN_CHARSET : DEFAULT_CHARSET, FIXED_PITCH | FF_MODERN);
}

void Win32FormView::CreateControls() {
  // Windows takes the tab order from the order of creation.
  std::vector<const Control*> order;
  for (const Control& control : form_.controls()) order.push_back(&control);
  std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
    const int left = a->tabOrder == kNoTabStop ? INT32_MAX : a->tabOrder;
    const int right = b->tabOrder == kNoTabStop ? INT32_MAX : b->tabOrder;
    return left < right;
  });
  for (const Control* control : order) {
    const size_t index = static_cast<size_t>(control->id);
    HWND child = CreateWindowExW(
        ExStyleFor(control->kind), ClassFor(control->kind), WideFromUtf8(control->text).c_str(),
        StyleFor(*control), control->left, control->top, widths_[index], control->height, window(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)), instance_, nullptr);
    SendMessageW(child, WM_SETFONT,
                 reinterpret_cast<WPARAM>(control->ownFont ? memoFont_ : formFont_), FALSE);
    controls_[index] = child;
    shown_[index] = control->revision - 1;  // the first Refresh applies everything
  }
}

void Win32FormView::FitLabel(const Control& control) {
  HWND label = controls_[static_cast<size_t>(control.id)];
  const std::wstring text = WideFromUtf8(control.text);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, formFont_);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  SetWindowPos(label, nullptr, 0, 0, extent.cx, control.height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FormView::Refresh() {
  for (const Control& control : form_.controls()) {
    const size_t index = static_cast<size_t>(control.id);
    if (shown_[index] == control.revision) continue;
    shown_[index] = control.revision;
    HWND child = controls_[index];
    applying_ = true;  // the edit controls' EN_CHANGE must not echo this back
    SetWindowTextW(child, WideFromUtf8(control.text).c_str());
    applying_ = false;
    EnableWindow(child, control.enabled ? TRUE : FALSE);
    ShowWindow(child, control.visible ? SW_SHOWNA : SW_HIDE);
    if (control.autoSize) FitLabel(control);
  }
}

void Win32FormView::ReportError(const std::string& message) {
  MessageBoxW(window(), WideFromMessage(message).c_str(), errorTitle_.c_str(),
              MB_OK | MB_ICONERROR);
}

void Win32FormView::Dispatch(const std::function<void()>& handler) {
  RunHandler(handler, [this](const std::string& message) { ReportError(message); });
  Refresh();
}

void Win32FormView::Run() {
  ShowWindow(window(), SW_SHOWNORMAL);
  UpdateWindow(window());
  SetFocus(controls_[static_cast<size_t>(ControlId::Button1)]);
  RunMessageLoop(window());
}

LRESULT Win32FormView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam) - kFirstControlId;
      if (id < 0 || id >= static_cast<int>(kControlCount)) break;
      const auto control = static_cast<ControlId>(id);
      const WORD code = HIWORD(wParam);
      const bool button = form_.control(control).kind == ControlKind::PushButton;
      if (button && code == BN_CLICKED) {
        Dispatch([this, control] { form_.Click(control); });
        return 0;
      }
      if (code == EN_CHANGE) {
        if (applying_) return 0;
        HWND child = controls_[static_cast<size_t>(id)];
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
        text.resize(
            static_cast<size_t>(GetWindowTextW(child, text.data(), static_cast<int>(text.size()))));
        form_.TextEdited(control, Utf8FromWide(text));
        return 0;
      }
      break;
    }
    case DM_GETDEFID: {
      // IsDialogMessage asks which button Enter presses: the focused one.
      HWND focus = GetFocus();
      for (const Control& control : form_.controls()) {
        const size_t index = static_cast<size_t>(control.id);
        if (control.kind == ControlKind::PushButton && controls_[index] == focus) {
          return MAKELRESULT(kFirstControlId + static_cast<int>(index), DC_HASDEFID);
        }
      }
      return 0;
    }
    case WM_SHOWWINDOW:
      // lParam is set when the change comes from an owner or a minimise,
      // which is not the window being shown or hidden.
      if (lParam == 0) {
        if (wParam != FALSE) {
          Dispatch([this] { form_.FormShow(); });
        } else {
          Dispatch([this] { form_.FormHide(); });
        }
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        lastFocus_ = GetFocus();
      } else if (lastFocus_ != nullptr && IsWindow(lastFocus_)) {
        SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_CLOSE:
      // Hidden first, so closing switches the socket off as hiding does,
      // while the port is still open.
      ShowWindow(window(), SW_HIDE);
      DestroyWindow(window());
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // Log-off or shut-down: the system may end the process as soon as this
      // returns, so the close and the program's wind-down (the modules shut
      // down, the simulated chip stored) happen here.
      if (wParam != FALSE) {
        RaiseInterrupt("the session ending");
        ShowWindow(window(), SW_HIDE);
        WindDownNow();
        DestroyWindow(window());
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

}  // namespace lpt

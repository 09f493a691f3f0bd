#pragma once
// What the Win32 layout tests measure of a window's children: where each
// lies, whether it is shown, its text and that text's width in the
// control's own font; and that no two shown ones overlap.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace lpt::test {

// Where a child lies in its parent's client area.
inline RECT PlaceOf(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

inline bool Shown(HWND child) {
  return (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0;
}

inline std::wstring TextOf(HWND child) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(child, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The text as the control draws it: in its own font, on its own DC.
inline SIZE ExtentIn(HWND child, const std::wstring& text) {
  HDC dc = GetDC(child);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(child, dc);
  return extent;
}

// Shown controls by name and place: each pair that overlaps fails.
inline void ExpectNoOverlap(const std::vector<std::pair<std::string, RECT>>& shown) {
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      RECT common{};
      EXPECT_FALSE(IntersectRect(&common, &shown[i].second, &shown[j].second))
          << shown[i].first << " overlaps " << shown[j].first;
    }
  }
}

}  // namespace lpt::test

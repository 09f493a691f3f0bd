#include "win32kit/WideText.h"

#include <windows.h>

namespace lpt {

namespace {

std::wstring Widen(const std::string& text, UINT codePage, DWORD flags, bool& ok) {
  ok = true;
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
  if (needed <= 0) {
    ok = false;
    return {};
  }
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), needed);
  return wide;
}

}  // namespace

std::wstring WideFromUtf8(const std::string& text) {
  bool ok = false;
  return Widen(text, CP_UTF8, 0, ok);
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string narrow(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

std::wstring WideFromMessage(const std::string& text) {
  bool ok = false;
  std::wstring wide = Widen(text, CP_UTF8, MB_ERR_INVALID_CHARS, ok);
  if (ok) return wide;
  return Widen(text, CP_ACP, 0, ok);
}

}  // namespace lpt

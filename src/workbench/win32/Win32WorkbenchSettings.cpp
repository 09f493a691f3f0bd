/*
 * Reads and writes the workbench's choices as text values in one section of an .ini file. Loading
 * starts from the defaults and replaces a value when the stored text passes its check, so a
 * damaged entry costs no more than its own setting. Saving writes the same keys back, and the
 * words for the port's kind must stay alike in both directions. Paths and values are UTF-8 outside
 * and are converted to wide strings at the system calls.
 */
#include "workbench/win32/Win32WorkbenchSettings.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "win32kit/WideText.h"
#include "workbench/PartRows.h"
#include "workbench/Workbench.h"

namespace lpt::workbench {

namespace {

// The bounds a stored width or height must keep to when loaded, both included.
constexpr int kMinimumSide = 200;
constexpr int kMaximumSide = 10000;
constexpr const wchar_t* kSection = L"workbench";

// A missing key gives an empty string, the same as a key with no value. The buffer holds 1023
// characters and the terminator; longer text is cut.
std::string Value(const std::wstring& file, const wchar_t* key) {
  wchar_t text[1024] = {};
  GetPrivateProfileStringW(kSection, key, L"", text, static_cast<DWORD>(std::size(text)),
                           file.c_str());
  return Utf8FromWide(text);
}

bool Store(const std::wstring& file, const wchar_t* key, const std::string& value) {
  return WritePrivateProfileStringW(kSection, key, WideFromUtf8(value).c_str(), file.c_str()) !=
         FALSE;
}

// A whole decimal number in [low, high], else nothing.
bool NumberIn(const std::string& text, int low, int high, int& number) {
  // At most six digits, so the sum stays at or below 999999 and cannot overflow an int. The output
  // is written on success alone, so a caller's default survives a refusal.
  if (text.empty() || text.size() > 6) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  number = value;
  return true;
}

// The profile functions look for a bare file name in the Windows folder:
// the file is named in full.
std::wstring FullPath(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  wchar_t full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
  // When the buffer is too small the call returns the size it needs, not a length; that case, like
  // a failure, falls back to the path as given.
  return length > 0 && length < MAX_PATH ? std::wstring(full) : wide;
}

}  // namespace

std::string DefaultWin32SettingsPath() {
  wchar_t appData[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
  // Zero means the variable is unset or empty; MAX_PATH or more means it did not fit. Both give
  // the bare file name.
  if (length == 0 || length >= MAX_PATH) return "workbench.ini";
  const std::wstring folder = std::wstring(appData) + L"\\lpt-eeprom";
  CreateDirectoryW(folder.c_str(), nullptr);  // already there is fine
  return Utf8FromWide(folder + L"\\workbench.ini");
}

Win32WorkbenchSettings LoadWin32Settings(const std::string& path) {
  Win32WorkbenchSettings settings;
  const std::wstring file = FullPath(path);
  if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return settings;

  // Each value is taken only when it is one the workbench offers.
  PartChoice part{Value(file, L"chip"), {}};
  int org = 0;
  // The range alone would let 9 to 15 through, so the two widths are tested by name. Otherwise org
  // stays unset.
  if (NumberIn(Value(file, L"org"), 8, 16, org) && (org == 8 || org == 16)) part.org = org;
  const std::vector<PartRow> rows = PartRows();
  // A row number at or past the end means that no row matches, and the default part stays.
  const size_t row = RowOf(rows, part);
  if (row < rows.size()) settings.part = rows[row].part;

  const std::string kind = Value(file, L"port");
  const std::string detail = Value(file, L"portDetail");
  // "auto", an unknown word or no word at all leaves the default port, and the stored detail is
  // then dropped.
  if (kind == "direct") settings.port = {PortSetting::Kind::Direct, detail};
  if (kind == "ppdev") settings.port = {PortSetting::Kind::Ppdev, detail};
  if (kind == "sim") settings.port = {PortSetting::Kind::Sim, detail};

  const std::string profile = Value(file, L"profile");
  for (const std::string& known : TimingProfiles()) {
    if (known == profile) settings.profile = profile;
  }

  const std::string adapter = Value(file, L"adapter");
  if (!adapter.empty()) settings.adapter = adapter;

  int width = 0, height = 0;
  // Width and height are taken as a pair: 900 with a height of 50 leaves both at their defaults.
  if (NumberIn(Value(file, L"width"), kMinimumSide, kMaximumSide, width) &&
      NumberIn(Value(file, L"height"), kMinimumSide, kMaximumSide, height)) {
    settings.width = width;
    settings.height = height;
  }
  return settings;
}

bool SaveWin32Settings(const std::string& path, const Win32WorkbenchSettings& settings) {
  const std::wstring file = FullPath(path);
  // Indexed by PortSetting::Kind, so the order must follow that enumeration.
  static const char* const kinds[] = {"auto", "direct", "ppdev", "sim"};
  // &= does not short-circuit: after a failed write the remaining values are still tried, and the
  // result is true when all were stored.
  bool stored = Store(file, L"chip", settings.part.chip);
  // No org is stored as an empty value, which NumberIn refuses on loading, so it comes back as
  // none.
  stored &= Store(file, L"org", settings.part.org ? std::to_string(*settings.part.org) : "");
  stored &= Store(file, L"port", kinds[static_cast<int>(settings.port.kind)]);
  stored &= Store(file, L"portDetail", settings.port.detail);
  stored &= Store(file, L"profile", settings.profile);
  stored &= Store(file, L"adapter", settings.adapter);
  stored &= Store(file, L"width", std::to_string(settings.width));
  stored &= Store(file, L"height", std::to_string(settings.height));
  return stored;
}

}  // namespace lpt::workbench

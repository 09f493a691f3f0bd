#pragma once
// Text between the form's UTF-8 and the wide Win32 API.
#include <string>

namespace lpt {

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
// An error message: UTF-8 where it is valid, else the ANSI code page in
// which the file functions took its file name.
std::wstring WideFromMessage(const std::string& text);

}  // namespace lpt

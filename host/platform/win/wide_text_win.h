/*
 * Both conversions call the system twice, first for the size and then to fill a string of exactly
 * that size. The lengths are passed explicitly, so embedded nulls survive and no terminator is
 * counted.
 */
#pragma once
// UTF-8 <-> UTF-16 for the Win32 calls, and the system's text for an error code.
#include <windows.h>

#include <string>
#include <string_view>

namespace fenwa::win {

inline std::wstring to_wide(std::string_view text) {
  // The system call treats a length of zero as an error, so empty text is answered here.
  if (text.empty()) return {};
  // Without the strict flag, invalid UTF-8 turns into replacement characters instead of failing
  // the conversion.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

inline std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

// The system's message for `error` (a GetLastError code), without the line end.
inline std::string error_text(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // A code the system has no message for still gives a usable text, such as "error 12345".
  std::string text = length ? to_utf8(std::wstring_view(buffer, length)) : "error " + std::to_string(error);
  // FormatMessageW allocated the buffer itself, and it must be released with LocalFree.
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace fenwa::win

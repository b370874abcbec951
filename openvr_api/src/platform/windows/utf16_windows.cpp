/*
 * Converts between UTF-8 and UTF-16 with the Windows conversion functions, each in two calls: the
 * first measures the result, the second writes it into a string of exactly that size.
 */
#include "platform/windows/utf16_windows.h"

#include <windows.h>

#include <climits>

namespace openvr_api::platform {

std::optional<std::string> ToUtf8(std::wstring_view text) {
  // Returns early because a zero length makes the conversion fail, which the size check below
  // would turn into nullopt.
  if (text.empty()) {
    return std::string();
  }
  // The Windows functions take an int length.
  if (text.size() > INT_MAX) {
    return std::nullopt;
  }
  const int length = static_cast<int>(text.size());
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) {
    return std::nullopt;
  }
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::optional<std::wstring> ToWide(std::string_view utf8) {
  if (utf8.empty()) {
    return std::wstring();
  }
  if (utf8.size() > INT_MAX) {
    return std::nullopt;
  }
  const int length = static_cast<int>(utf8.size());
  // MB_ERR_INVALID_CHARS makes invalid UTF-8 fail here, giving nullopt.
  const int size =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (size <= 0) {
    return std::nullopt;
  }
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), size);
  return wide;
}

}  // namespace openvr_api::platform

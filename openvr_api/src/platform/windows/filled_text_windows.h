// Text that a Windows function writes into the caller's buffer when it fits, reporting the size
// it needs when it does not, as GetFullPathNameW does. Windows only.
#ifndef OPENVR_API_FILLED_TEXT_WINDOWS_H
#define OPENVR_API_FILLED_TEXT_WINDOWS_H

#include <windows.h>

#include <optional>
#include <string>

namespace openvr_api::platform {

// The text that fill(buffer, size in characters) writes: fill returns the text's length when it
// fits, the size it needs (its terminating NUL included) when it does not, and 0 when it fails,
// which gives nullopt. The first buffer holds MAX_PATH characters.
template <typename Fill>
std::optional<std::wstring> FilledText(const Fill& fill) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) {
      return std::nullopt;
    }
    const bool fits = length < text.size();
    text.resize(length);
    if (fits) {
      return text;
    }
  }
}

}  // namespace openvr_api::platform

#endif  // OPENVR_API_FILLED_TEXT_WINDOWS_H

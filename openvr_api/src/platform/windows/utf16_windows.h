// Conversions between the UTF-8 that the library works in and the UTF-16 of Windows' own
// functions. Windows only.
#ifndef OPENVR_API_UTF16_WINDOWS_H
#define OPENVR_API_UTF16_WINDOWS_H

#include <optional>
#include <string>
#include <string_view>

namespace openvr_api::platform {

// Text that is not valid UTF-16 (an unpaired surrogate) keeps its place as U+FFFD, so that such
// a value is never mistaken for an unset or empty one. nullopt when the text is too long.
std::optional<std::string> ToUtf8(std::wstring_view text);

// nullopt when the text is not valid UTF-8, or too long.
std::optional<std::wstring> ToWide(std::string_view utf8);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_UTF16_WINDOWS_H

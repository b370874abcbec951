// Why the text of a registry file is not JSON, in words for a person who edits it by hand.
#ifndef OPENVR_API_REGISTRY_TEXT_H
#define OPENVR_API_REGISTRY_TEXT_H

#include <optional>
#include <string>
#include <string_view>

namespace openvr_api {

// Where the text's first NUL byte is, and that JSON holds none, or nullopt without one. The JSON
// parser takes a NUL for the end of the text, so it must be looked for first.
std::optional<std::string> NulByteError(std::string_view text);

}  // namespace openvr_api

#endif  // OPENVR_API_REGISTRY_TEXT_H

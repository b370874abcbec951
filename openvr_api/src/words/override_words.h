// The trace's words for VR_OVERRIDE, which names the runtime in place of the registry.
#ifndef OPENVR_API_OVERRIDE_WORDS_H
#define OPENVR_API_OVERRIDE_WORDS_H

#include <optional>
#include <string>

namespace openvr_api {

// Whether VR_OVERRIDE, of the given value (nullopt: unset), is used, as a line of the trace:
// "VR_OVERRIDE is not set, so the registry is read", ...
std::string OverrideInWords(const std::optional<std::string>& value);

}  // namespace openvr_api

#endif  // OPENVR_API_OVERRIDE_WORDS_H

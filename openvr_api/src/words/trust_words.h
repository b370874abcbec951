// The trace's words for what lets somebody else change an object on the registry's way, and the
// command that mends it, for both platforms.
#ifndef OPENVR_API_TRUST_WORDS_H
#define OPENVR_API_TRUST_WORDS_H

#include <string>

#include "platform/exposure.h"

namespace openvr_api {

// A refusal's line, after "the registry file is not trusted: " ("it may be changed by any user
// (mode 0666): chmod o-w "..." mends that"), or a warning's whole line.
std::string ExposureInWords(const platform::Exposure& exposure);

}  // namespace openvr_api

#endif  // OPENVR_API_TRUST_WORDS_H

// The platform's own words for an exposure, which trust_words.cpp puts into a refusal's or a
// warning's line (trust_words_<platform>.cpp).
#ifndef OPENVR_API_EXPOSURE_WORDS_H
#define OPENVR_API_EXPOSURE_WORDS_H

#include <string>

#include "platform/exposure.h"

namespace openvr_api {

// Who may change the object and how, after the subject: "may be changed by any user (mode 0666)",
// "is owned by Everyone", ...; a user, group or account by the name that name_of gives, if any.
std::string WhoMayChangeInWords(const platform::Exposure& exposure, platform::PartyNamer name_of);

// What mends that: "chmod o-w "..." mends that", the icacls commands, or advice.
std::string RemedyInWords(const platform::Exposure& exposure, platform::PartyNamer name_of);

}  // namespace openvr_api

#endif  // OPENVR_API_EXPOSURE_WORDS_H

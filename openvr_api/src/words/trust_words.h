// The trace's words for what lets somebody else change an object on the registry's way, and the
// command that mends it, for both platforms.
#ifndef OPENVR_API_TRUST_WORDS_H
#define OPENVR_API_TRUST_WORDS_H

#include <string>

#include "platform/exposure.h"

namespace openvr_api {

// A refusal's line, after "the registry file is not trusted: " ("it may be changed by any user
// (mode 0666): chmod o-w "..." mends that"). Users, groups and accounts are named as name_of
// names them, beside their IDs or SIDs: the system's look-up, which only the trace may make.
std::string ExposureInWords(const platform::Exposure& exposure,
                            platform::PartyNamer name_of = platform::NameOfParty);

// A warning's whole line, for a registry read all the same ("the registry file is owned by ...;
// the registry is read all the same, as that may be an account of the same person: ...").
std::string WarningInWords(const platform::Exposure& exposure,
                           platform::PartyNamer name_of = platform::NameOfParty);

}  // namespace openvr_api

#endif  // OPENVR_API_TRUST_WORDS_H

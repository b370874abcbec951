// What lets somebody besides the user (and root, or the system's own accounts) change an object on
// the registry's way: the facts that the platform's trust rule gives (Party and Exposure, in
// exposure_<platform>.h), which the trace words (words/trust_words*.cpp), and what the rule says
// of them. Whoever can change the registry chooses the runtime that launchers start.
#ifndef OPENVR_API_EXPOSURE_H
#define OPENVR_API_EXPOSURE_H

#include <optional>
#include <vector>

namespace openvr_api::platform {

// Where an object is on the registry's way: the registry itself, a folder on its way, the file
// that a link leads to in its place (Linux), or a link on its way.
enum class PlaceOnTheWay { kRegistry, kFolder, kLinkTarget, kLink };

}  // namespace openvr_api::platform

#if defined(_WIN32)
#include "platform/windows/exposure_windows.h"
#else
#include "platform/linux/exposure_linux.h"
#endif

namespace openvr_api::platform {

// What the system calls a party (PartyName: a user's or group's name on Linux, from the password
// and group databases; an account's or group's on Windows), which only the trace asks for: the
// look-up reads those databases, or may wait for a domain controller. nullopt where none names
// it or the look-up fails, which leaves the party's ID or SID alone on the line.
std::optional<PartyName> NameOfParty(const Party& party);

// A look-up of names such as NameOfParty, which the trust rule's words ask.
using PartyNamer = std::optional<PartyName> (*)(const Party& party);

// What a trust rule says of the objects on the registry's way (file_trust_<platform>.cpp).
struct Judgement {
  std::vector<Exposure> refusals{};  // what lets others change them: the registry is not read
  // Windows, without refusals: what lets another single account change one, which may be the
  // same person's: the registry is read all the same.
  std::optional<Exposure> warning{};
};

}  // namespace openvr_api::platform

#endif  // OPENVR_API_EXPOSURE_H

// Who a SID is to the trust rule, told from the SID alone and the process's token without asking
// any directory service, and the name the trace gives it. Windows only.
#ifndef OPENVR_API_SID_KINDS_WINDOWS_H
#define OPENVR_API_SID_KINDS_WINDOWS_H

#include <windows.h>

#include <span>
#include <string>

#include "platform/exposure.h"

namespace openvr_api::platform {

// The process's user, and the groups its token lists.
struct Accounts {
  PSID user = nullptr;  // none when only groups of many users matter
  std::span<const SID_AND_ATTRIBUTES> token_groups{};
};

enum class SidKind {
  // The user; SYSTEM, TrustedInstaller and the groups whose members may change anything anyway
  // (Administrators, Backup Operators, Domain, Schema and Enterprise Admins); CREATOR OWNER and
  // the like, which stand for others.
  kTrusted,
  // A group of many users: Everyone, the well-known groups (INTERACTIVE, NETWORK, Authenticated
  // Users, local accounts...), the built-in groups (Users, Power Users...), the well-known domain
  // groups (Domain Users...), and any group the process's token lists.
  kManyUsers,
  // Another single account, or a group the rule cannot tell more of.
  kOtherAccount,
  // An application package or capability, which grants nothing alone: Windows gives a process
  // outside a package nothing for it, and one inside only what its user is granted as well.
  kGrantsNothingAlone,
};

SidKind KindOfSid(PSID sid, const Accounts& accounts);

// The SID, of that kind (KindOfSid), as the trace names it: with the name that Windows gives it
// ("Everyone", "Domain Users"), else with what its form shows it to be (a built-in group, a logon
// session, ...).
Party PartyOf(PSID sid, SidKind kind);

// S-1-5-21-..., or "?" when the SID cannot be written.
std::string SidText(PSID sid);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_SID_KINDS_WINDOWS_H

// The entries of an access list as the trust rule counts them. Windows only.
#ifndef OPENVR_API_ACCESS_ENTRIES_WINDOWS_H
#define OPENVR_API_ACCESS_ENTRIES_WINDOWS_H

#include <windows.h>

#include <optional>

namespace openvr_api::platform {

// An entry that allows or denies rights to a SID.
struct AccessEntry {
  bool allows;         // else it denies
  ACCESS_MASK rights;  // generic rights turned into the file rights they stand for
  PSID sid;            // inside the access list
  BYTE flags;          // the header's: inherited, inherit-only, inherited by children
};

// The entry at index in dacl as the rule counts it, leaning towards refusing: an entry whose
// condition may hold (a callback entry) allows as a plain one does, and denies nothing; an object
// entry without an object type is a plain entry, and one with a type applies to no file. nullopt
// for those that neither allow nor deny to the rule (audit and label entries among them).
std::optional<AccessEntry> EntryAt(PACL dacl, DWORD index);

// The DACL, or null when the descriptor has a NULL DACL or none, which lets Everyone do anything.
PACL DaclOf(PSECURITY_DESCRIPTOR descriptor);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_ACCESS_ENTRIES_WINDOWS_H

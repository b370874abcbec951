// The entries of an access list as the trust rule counts them. Windows only.
#ifndef OPENVR_API_ACCESS_ENTRIES_WINDOWS_H
#define OPENVR_API_ACCESS_ENTRIES_WINDOWS_H

#include <windows.h>

#include <optional>

namespace openvr_api::platform {

// An entry of an access list as the trust rule counts it.
struct AccessEntry {
  enum class Kind {
    kAllows,
    kDenies,
    kNeither,    // allows and denies nothing to the rule: audit and label entries among them
    kMalformed,  // cannot be made out: it runs past its list, or its SID past it or is none
  };
  Kind kind;
  ACCESS_MASK rights = 0;  // kAllows, kDenies: generic rights turned into the file rights they
                           // stand for
  PSID sid = nullptr;      // kAllows, kDenies: inside the access list
  BYTE flags = 0;          // kAllows, kDenies: the header's: inherited, inherit-only, inherited
                           // by children
};

// The entry at index in dacl as the rule counts it, leaning towards refusing: an entry whose
// condition may hold (a callback entry) allows as a plain one does, and denies nothing; an object
// entry without an object type is a plain entry, and one with a type applies to no file. An entry
// that the system cannot find at index, or that does not hold what its header says, is malformed:
// it may allow anybody anything.
AccessEntry EntryAt(PACL dacl, DWORD index);

// The DACL: null when the descriptor has a NULL DACL or none, which lets Everyone do anything;
// nullopt when the descriptor cannot be read for it.
std::optional<PACL> DaclOf(PSECURITY_DESCRIPTOR descriptor);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_ACCESS_ENTRIES_WINDOWS_H

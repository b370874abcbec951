// The Windows trust rule's facts: who besides the user and the system's own accounts may change
// an object on the registry's way, and how. Included through platform/exposure.h, which names the
// places on the way first. Windows only.
#ifndef OPENVR_API_EXPOSURE_WINDOWS_H
#define OPENVR_API_EXPOSURE_WINDOWS_H

#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace openvr_api::platform {

// Somebody besides the user and the system's own accounts, by SID; none when sid is empty.
struct Party {
  // What a SID that Windows gives no name stands for, by its form.
  enum class SidForm { kAccountOrGroup, kGroup, kBuiltInGroup, kDomainGroup, kLogonSession };
  std::string sid{};        // S-1-...
  std::string_view name{};  // the name that Windows shows in English, when it has one
  SidForm form = SidForm::kAccountOrGroup;  // without a name
};

// What a look-up of a SID's account calls it: "DOMAIN\name" (or the name alone, for a SID of no
// domain), and whether that is a user's account or a group.
struct PartyName {
  enum class Kind { kAccount, kGroup, kOther };
  std::string name;
  Kind kind = Kind::kOther;
};

// Where the entries that grant a right are set: in the object's own access list, inherited from a
// folder above (set_in, when one on the way sets it), or both; and, for an entry that only cutting
// inheritance removes (set at a drive root, or nowhere on the way), the object where to cut it.
struct EntrySource {
  std::string object;  // the object whose entries these are
  bool own = false;
  bool inherited = false;
  std::string set_in{};
  std::string cut_at{};
};

struct Exposure {
  using Place = PlaceOnTheWay;  // kRegistry, kFolder or kLink
  enum class Kind {
    kEntries,       // the access list lets who change it (rights, source)
    kNoAccessList,  // a NULL DACL lets Everyone do anything
    kUnreadable,    // its owner and access list could not be read (error)
    kMalformed,     // its owner or access list, read, cannot be made out
    kUserUnknown,   // this process's user and groups could not be read (error)
    kOwner,         // who owns it
    kPlanted,       // who owns it, in a folder where a group of many users may add it
  };
  // What an access list lets somebody do, as bits of rights.
  enum class Right : unsigned {
    kWrite = 1,
    kAppend = 2,
    kDeleteEntries = 4,
    kDelete = 8,
    kChangePermissions = 16,
    kTakeOwnership = 32,
  };

  Kind kind;
  Place place;
  std::string path;
  Party who{};
  Party user{};          // this process's user, whom the commands that mend name
  unsigned rights = 0;   // kEntries: Right bits
  EntrySource source{};  // kEntries; kPlanted: of the planter's entries on the folder
  bool drive_keeps_permissions = true;  // kNoAccessList: false on a FAT or exFAT drive
  SystemError error{};                  // kUnreadable, kUserUnknown
  std::string folder{};                 // kPlanted: the folder where it could have been added
  Party planter{};                      // kPlanted: who may add it there
  Kind planting = Kind::kEntries;       // kPlanted: how the planter may: kEntries, kOwner, ...
  bool directory = false;               // kPlanted: a folder, added as one
};

}  // namespace openvr_api::platform

#endif  // OPENVR_API_EXPOSURE_WINDOWS_H

// The Linux trust rule's facts: who besides the user and root may change an object on the
// registry's way, and how. Included through platform/exposure.h, which names the places on the
// way first. Linux only.
#ifndef OPENVR_API_EXPOSURE_LINUX_H
#define OPENVR_API_EXPOSURE_LINUX_H

#include <optional>
#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace openvr_api::platform {

// Somebody besides the user and root.
struct Party {
  enum class Kind {
    kAnyUser,   // every user of the machine: the mode's write for others
    kUser,      // a user, by ID
    kGroup,     // a group, by ID
    kSomebody,  // whom an access list too large to read names
  };
  Kind kind;
  unsigned long id = 0;  // kUser, kGroup
};

// A user's or group's name in the password or group database.
using PartyName = std::string;

struct Exposure {
  using Place = PlaceOnTheWay;
  enum class Kind {
    kOthersMayWrite,  // the mode lets every user write
    kGroupMayWrite,   // the mode, or the ACL's owning-group entry, lets a group write that others
                      // share (shared_by)
    kAclEntry,        // an access ACL entry lets who write
    kAclUnreadable,   // the mode lets a group write, and this user may not read the ACL
    kAclNotShown,     // the mode lets a group write, and the file system shows this system no
                      // ACL, which it may keep elsewhere (on a share's server)
    kLookUpFailed,    // whether who (a group that may write it, or its owner) is trusted needs a
                      // look-up that failed: unread could not be read (error)
    kOwner,           // who owns it
  };
  // How a group that lets others in is shared (kGroupMayWrite).
  enum class Shared {
    kNotOwnersPrimary,  // not the owner's primary group, or the owner is unknown
    kMember,            // the group database lists another member
    kMemberInAComment,  // a comment in /etc/group does, which initgroups reads too
    kPrimaryOfAnother,  // another account has it as its primary group
  };
  // Why the owner may not be who the system shows (kOwner).
  enum class OwnerHint { kNone, kUserNamespace, kHomeOfOwner };
  // Where a look-up in the password or group database failed (kLookUpFailed): the local file, or
  // the name services' other sources, asked by key for what the file lacks.
  enum class Database { kPasswordFile, kGroupFile, kPasswordServices, kGroupServices };

  Kind kind;
  Place place;
  std::string path;
  Party who{Party::Kind::kAnyUser};
  Party user{Party::Kind::kUser};  // this process's user, whom the commands that mend name
  unsigned mode = 0;               // the permission bits, with the sticky and set-ID bits
  Shared shared = Shared::kNotOwnersPrimary;
  std::string shared_by{};  // kMember, kMemberInAComment, kPrimaryOfAnother: its name
  OwnerHint hint = OwnerHint::kNone;
  Database unread = Database::kGroupFile;  // kLookUpFailed
  SystemError error{};                     // kLookUpFailed
  // The file system, when its modes and owners come from how it is mounted: "FAT", "FUSE", ...
  std::optional<std::string_view> mounted{};
};

}  // namespace openvr_api::platform

#endif  // OPENVR_API_EXPOSURE_LINUX_H

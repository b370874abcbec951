// What lets somebody besides the user (and root, or the system's own accounts) change an object on
// the registry's way: the facts that both platforms' trust rules give, which the trace words
// (words/trust_words.cpp). Whoever can change the registry chooses the runtime that launchers
// start.
#ifndef OPENVR_API_EXPOSURE_H
#define OPENVR_API_EXPOSURE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_error.h"

namespace openvr_api::platform {

// Somebody besides the user and the system's own accounts.
struct Party {
  enum class Kind {
    kAnyUser,   // every user of the machine (Linux: the mode's write for others)
    kUser,      // a user, by ID (Linux)
    kGroup,     // a group, by ID (Linux)
    kSomebody,  // whom an access list too large to read names (Linux)
    kSid,       // a SID (Windows)
  };
  // What a SID that Windows gives no name stands for, by its form.
  enum class SidForm { kAccountOrGroup, kGroup, kBuiltInGroup, kDomainGroup, kLogonSession };
  Kind kind;
  unsigned long id = 0;     // kUser, kGroup
  std::string sid{};        // kSid: S-1-...
  std::string_view name{};  // kSid: the name that Windows shows in English, when it has one
  SidForm form = SidForm::kAccountOrGroup;  // kSid without a name
};

// What a Windows access list lets somebody do.
enum Right : unsigned {
  kWrite = 1,
  kAppend = 2,
  kDeleteEntries = 4,
  kDelete = 8,
  kChangePermissions = 16,
  kTakeOwnership = 32,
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
  // The registry itself, a folder on its way, the file that a link leads to in its place, or a
  // link on its way.
  enum class Place { kRegistry, kFolder, kLinkTarget, kLink };
  enum class Kind {
    kOthersMayWrite,  // Linux: the mode lets every user write
    kGroupMayWrite,   // Linux: the mode, or the ACL's owning-group entry, lets a group write that
                      // others share (shared_by)
    kAclEntry,        // Linux: an access ACL entry lets who write
    kAclUnreadable,   // Linux: the mode lets a group write, and this user may not read the ACL
    kLookUpFailed,    // Linux: whether who (a group that may write it, or its owner) is trusted
                      // needs a look-up that failed: unread could not be read (error)
    kEntries,         // Windows: the access list lets who change it (rights, source)
    kNoAccessList,    // Windows: a NULL DACL lets Everyone do anything
    kUnreadable,      // Windows: its owner and access list could not be read (error)
    kMalformed,       // Windows: its owner or access list, read, cannot be made out
    kUserUnknown,     // Windows: this process's user and groups could not be read (error)
    kOwner,           // who owns it
    kPlanted,         // Windows: who owns it, in a folder where a group of many users may add it
  };
  // How a group that lets others in is shared (kGroupMayWrite).
  enum class Shared {
    kNotOwnersPrimary,  // not the owner's primary group, or the owner is unknown
    kMember,            // the group database lists another member
    kPrimaryOfAnother,  // another account has it as its primary group
  };
  // Why the owner may not be who the system shows (kOwner, Linux).
  enum class OwnerHint { kNone, kUserNamespace, kHomeOfOwner };
  // Where a look-up in the password or group database failed (kLookUpFailed, Linux): the local
  // file, or the name services' other sources, asked by key for what the file lacks.
  enum class Database { kPasswordFile, kGroupFile, kPasswordServices, kGroupServices };

  Kind kind;
  Place place;
  std::string path;
  Party who{Party::Kind::kAnyUser};
  Party user{Party::Kind::kUser};  // this process's user, whom the commands that mend name
  // Linux.
  unsigned mode = 0;  // the permission bits, with the sticky and set-ID bits
  Shared shared = Shared::kNotOwnersPrimary;
  std::string shared_by{};  // kMember, kPrimaryOfAnother: the other account's name
  OwnerHint hint = OwnerHint::kNone;
  Database unread = Database::kGroupFile;  // kLookUpFailed
  // The file system, when its modes and owners come from how it is mounted: "FAT", "FUSE", ...
  std::optional<std::string_view> mounted{};
  // Windows.
  unsigned rights = 0;   // kEntries: Right bits
  EntrySource source{};  // kEntries; kPlanted: of the planter's entries on the folder
  bool drive_keeps_permissions = true;  // kNoAccessList: false on a FAT or exFAT drive
  SystemError error{};                  // kUnreadable, kUserUnknown; Linux: kLookUpFailed
  std::string folder{};                 // kPlanted: the folder where it could have been added
  Party planter{Party::Kind::kSid};     // kPlanted: who may add it there
  Kind planting = Kind::kEntries;       // kPlanted: how the planter may: kEntries, kOwner, ...
  bool directory = false;               // kPlanted: a folder, added as one
};

// What a trust rule says of the objects on the registry's way (file_trust_<platform>.cpp).
struct Judgement {
  std::vector<Exposure> refusals{};  // what lets others change them: the registry is not read
  // Windows, without refusals: what lets another single account change one, which may be the
  // same person's: the registry is read all the same.
  std::optional<Exposure> warning{};
};

}  // namespace openvr_api::platform

#endif  // OPENVR_API_EXPOSURE_H

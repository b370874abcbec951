// The password and group databases: /etc/passwd and /etc/group read and parsed by the library
// itself, and the name services' other sources asked by key for what those files lack.
// Nothing here uses the process's enumeration cursor (setpwent, getgrent and the like), which
// belongs to the program the library runs in. Linux only.
#ifndef OPENVR_API_USER_DATABASE_LINUX_H
#define OPENVR_API_USER_DATABASE_LINUX_H

#include <optional>
#include <string>
#include <string_view>

#include "platform/exposure.h"
#include "platform/platform.h"

namespace openvr_api::platform {

// Why a look-up could not tell whether the databases have an entry: what could not be read, and
// the error.
struct LookUpFailure {
  Exposure::Database database;
  SystemError error;
};

// What a look-up found: the entry, or nullopt when the databases were read and have none, or
// when failure says what could not be read.
template <typename Entry>
struct LookUp {
  std::optional<Entry> found{};
  std::optional<LookUpFailure> failure{};
};

// A user in the password database.
struct UserAccount {
  std::string name;
  std::string home;
  unsigned long id = 0;
  unsigned long primary_group = 0;
};

// The first entry of /etc/passwd with the ID, or else what the other sources answer by key.
// NameOfParty (platform/exposure.h) names a user so, and a group by the first entry of /etc/group
// with its ID, or else by what the other sources answer by key.
LookUp<UserAccount> FindUser(unsigned long user_id);

// The user who started this root process through sudo (SUDO_UID), pkexec (PKEXEC_UID) or doas
// (DOAS_USER, a name looked up in the password database), and the command ("sudo", "pkexec",
// "doas"); the first of them that is set. Never in a privileged process, which reads no variable.
struct InvokingUser {
  unsigned long id;
  std::string_view command;
};
LookUp<InvokingUser> UserWhoStartedRoot();

// Whom besides its owner a group lets in, as far as the databases show: every entry of
// /etc/passwd and /etc/group, and what the other sources answer by key for an owner or a group
// that those files lack (what only an enumeration of a directory service would list is not seen).
struct GroupSharing {
  std::optional<Exposure::Shared> shared;  // nullopt: the owner's primary group, no other member
  std::string other;  // kMember, kMemberInAComment, kPrimaryOfAnother: that account's name
  std::optional<LookUpFailure> failure{};  // when set, nothing else holds: the look-up failed
};
// An object's group and owner, which one cannot pass swapped.
struct GroupAndOwner {
  unsigned long group;
  unsigned long owner;
};
GroupSharing SharingOfGroup(GroupAndOwner object);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_USER_DATABASE_LINUX_H

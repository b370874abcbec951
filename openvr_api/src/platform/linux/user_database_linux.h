// The password and group databases, as the C library's name services give them. Linux only.
#ifndef OPENVR_API_USER_DATABASE_LINUX_H
#define OPENVR_API_USER_DATABASE_LINUX_H

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace openvr_api::platform {

// A user in the password database.
struct UserAccount {
  std::string name;
  std::string home;
  unsigned long id = 0;
  unsigned long primary_group = 0;
};

// The user's entry, or nullopt; error then holds the database's error (code 0 when it has no
// such user).
std::optional<UserAccount> FindUser(unsigned long user_id, SystemError* error = nullptr);

// The user who started this root process through sudo (SUDO_UID), pkexec (PKEXEC_UID) or doas
// (DOAS_USER, a name looked up in the password database), and the command ("sudo", "pkexec",
// "doas"); the first of them that is set. Never in a privileged process, which reads no variable.
struct InvokingUser {
  unsigned long id;
  std::string_view command;
};
std::optional<InvokingUser> UserWhoStartedRoot();

// Whom besides its owner a group lets in, as far as the databases list their users and members
// (a directory that does not enumerate its users tells only of those it lists).
struct GroupSharing {
  std::optional<Exposure::Shared> shared;  // nullopt: the owner's primary group, no other member
  std::string other;                       // kMember, kPrimaryOfAnother: that account's name
};
GroupSharing SharingOfGroup(unsigned long group_id, unsigned long owner_id);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_USER_DATABASE_LINUX_H

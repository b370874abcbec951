// Operating-system services that only Linux has: users, groups and the password database.
#ifndef OPENVR_API_PLATFORM_LINUX_H
#define OPENVR_API_PLATFORM_LINUX_H

#include <optional>
#include <string>
#include <string_view>

namespace openvr_api::platform {

// A user in the password database.
struct UserAccount {
  std::string name;
  std::string home;
};
std::optional<UserAccount> FindUser(unsigned long user_id);

// The user who started this root process through sudo (SUDO_UID), pkexec (PKEXEC_UID) or doas
// (DOAS_USER, a name looked up in the password database), and the command ("sudo", "pkexec",
// "doas"); the first of them that is set. Never in a privileged process, which reads no variable.
struct InvokingUser {
  unsigned long id;
  std::string_view command;
};
std::optional<InvokingUser> UserWhoStartedRoot();

// Whether the group is the user's private one, which nobody else belongs to: its ID is the
// user's primary group ID and equals the user's ID, or the group database names it after the
// user and lists no other member. Looks up both databases.
bool IsPrivateGroupOf(unsigned long group_id, unsigned long user_id);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_PLATFORM_LINUX_H

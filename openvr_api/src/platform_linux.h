// Operating-system services that only Linux has: users and the password database.
#ifndef OPENVR_API_PLATFORM_LINUX_H
#define OPENVR_API_PLATFORM_LINUX_H

#include <optional>
#include <string>

namespace openvr_api::platform {

// A user in the password database.
struct UserAccount {
  std::string name;
  std::string home;
};
std::optional<UserAccount> FindUser(unsigned long user_id);

// When the process runs as root, the user who started it through sudo (SUDO_UID).
std::optional<unsigned long> SudoUserId();

}  // namespace openvr_api::platform

#endif  // OPENVR_API_PLATFORM_LINUX_H

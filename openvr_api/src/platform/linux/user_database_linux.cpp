#include "platform/linux/user_database_linux.h"

#include <grp.h>
#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <utility>
#include <vector>

namespace openvr_api::platform {
namespace {

// An entry of the password or group database that find (getpwent_r, or getpwuid_r, getgrgid_r and
// the like bound to its key) fills, kept in scratch; nullptr with the error (0 when there is none).
template <typename Entry, typename Find>
Entry* DatabaseEntry(const Find& find, Entry& entry, std::vector<char>& scratch, int& error) {
  // A first buffer that holds any usual entry; a larger one when it does not.
  scratch.resize(4096);
  Entry* found = nullptr;
  while ((error = find(&entry, scratch.data(), scratch.size(), &found)) == ERANGE &&
         scratch.size() < std::size_t{1024} * 1024) {
    scratch.resize(scratch.size() * 2);
  }
  return error == 0 ? found : nullptr;
}

// The password database's entry that find fills, or nullopt with the error (0 when there is
// none).
template <typename Find>
std::optional<UserAccount> PasswordEntry(const Find& find, int& error) {
  std::vector<char> scratch;
  passwd entry{};
  const passwd* const found = DatabaseEntry(find, entry, scratch, error);
  if (found == nullptr || found->pw_name == nullptr || found->pw_dir == nullptr) {
    return std::nullopt;
  }
  return UserAccount{.name = found->pw_name,
                     .home = found->pw_dir,
                     .id = found->pw_uid,
                     .primary_group = found->pw_gid};
}

// The enumeration of the password database has one cursor per process: this library's
// enumerations take turns.
pthread_mutex_t enumeration_lock = PTHREAD_MUTEX_INITIALIZER;

// The name of an account other than owner whose primary group is group_id, or "".
std::string OtherAccountWithPrimaryGroup(gid_t group_id, uid_t owner) {
  if (::pthread_mutex_lock(&enumeration_lock) != 0) {
    return "";
  }
  std::string other;
  std::vector<char> scratch;
  ::setpwent();
  for (;;) {
    passwd entry{};
    int error = 0;
    const passwd* const found = DatabaseEntry(::getpwent_r, entry, scratch, error);
    if (found == nullptr) {
      break;
    }
    if (found->pw_gid == group_id && found->pw_uid != owner && found->pw_name != nullptr) {
      other = found->pw_name;
      break;
    }
  }
  ::endpwent();
  ::pthread_mutex_unlock(&enumeration_lock);
  return other;
}

}  // namespace

std::optional<UserAccount> FindUser(unsigned long user_id, SystemError* error) {
  int code = 0;
  std::optional<UserAccount> user = PasswordEntry(
      [user_id](passwd* entry, char* buffer, std::size_t size, passwd** found) {
        return ::getpwuid_r(static_cast<uid_t>(user_id), entry, buffer, size, found);
      },
      code);
  if (error != nullptr) {
    *error = SystemError{static_cast<unsigned long>(code)};
  }
  return user;
}

std::optional<InvokingUser> UserWhoStartedRoot() {
  if (::getuid() != 0) {
    return std::nullopt;
  }
  struct UserIdVariable {
    const char* name;
    std::string_view command;
  };
  for (const auto& [variable, command] :
       {UserIdVariable{"SUDO_UID", "sudo"}, UserIdVariable{"PKEXEC_UID", "pkexec"}}) {
    const std::optional<std::string> value = EnvironmentVariable(variable);
    unsigned long id = 0;
    if (value && std::from_chars(value->data(), value->data() + value->size(), id).ptr ==
                     value->data() + value->size()) {
      return InvokingUser{.id = id, .command = command};
    }
  }
  const std::optional<std::string> name = EnvironmentVariable("DOAS_USER");
  int error = 0;
  const std::optional<UserAccount> user =
      name ? PasswordEntry(
                 [&name](passwd* entry, char* buffer, std::size_t size, passwd** found) {
                   return ::getpwnam_r(name->c_str(), entry, buffer, size, found);
                 },
                 error)
           : std::nullopt;
  if (!user) {
    return std::nullopt;
  }
  return InvokingUser{.id = user->id, .command = "doas"};
}

// A group ID without an entry in the group database lists no member. This process's user, when
// the password database does not know it, has the group the process runs with as its primary.
GroupSharing SharingOfGroup(unsigned long group_id, unsigned long owner_id) {
  const std::optional<UserAccount> owner = FindUser(owner_id);
  const std::optional<unsigned long> primary =
      owner                    ? std::optional<unsigned long>(owner->primary_group)
      : owner_id == ::getuid() ? std::optional<unsigned long>(::getgid())
                               : std::nullopt;
  if (primary != group_id) {
    return {.shared = Exposure::Shared::kNotOwnersPrimary, .other = ""};
  }
  std::vector<char> scratch;
  group entry{};
  int error = 0;
  const group* const found = DatabaseEntry(
      [group_id](group* result, char* buffer, std::size_t size, group** found_group) {
        return ::getgrgid_r(static_cast<gid_t>(group_id), result, buffer, size, found_group);
      },
      entry, scratch, error);
  for (char* const* member = found == nullptr ? nullptr : found->gr_mem;
       member != nullptr && *member != nullptr; ++member) {
    if (!owner || owner->name != *member) {
      return {.shared = Exposure::Shared::kMember, .other = *member};
    }
  }
  if (std::string other =
          OtherAccountWithPrimaryGroup(static_cast<gid_t>(group_id), static_cast<uid_t>(owner_id));
      !other.empty()) {
    return {.shared = Exposure::Shared::kPrimaryOfAnother, .other = std::move(other)};
  }
  return {.shared = std::nullopt, .other = ""};
}

}  // namespace openvr_api::platform

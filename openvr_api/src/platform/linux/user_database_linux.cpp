#include "platform/linux/user_database_linux.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "platform/linux/file_descriptor_linux.h"
#include "platform/read_to_end.h"

namespace openvr_api::platform {
namespace {

using Database = Exposure::Database;

constexpr const char* kPasswordFile = "/etc/passwd";
constexpr const char* kGroupFile = "/etc/group";

// An entry's buffer starts large enough for any usual entry and doubles while it is too small, up
// to a size that no real database needs (a group of millions of members); a file is read whole up
// to that size too. Beyond it the look-up fails rather than find no entry.
constexpr std::size_t kFirstEntrySize = 4096;
constexpr std::size_t kLargestSize = std::size_t{64} * 1024 * 1024;

// Calls fill(buffer, size), a *_r function of the C library bound to its entry, again with a
// larger buffer while it answers ERANGE; its error number, 0 when it succeeded.
template <typename Fill>
int FillGrowing(std::vector<char>& scratch, const Fill& fill) {
  if (scratch.empty()) {
    scratch.resize(kFirstEntrySize);
  }
  int error = 0;
  while ((error = fill(scratch.data(), scratch.size())) == ERANGE &&
         scratch.size() < kLargestSize) {
    scratch.resize(scratch.size() * 2);
  }
  return error;
}

LookUpFailure Failure(Database database, int error) {
  return {.database = database, .error = SystemError{static_cast<unsigned long>(error)}};
}

// Reads the whole file at path through a descriptor of the library's own, opened close-on-exec so
// that a thread starting a program meanwhile passes nothing on: 0, or the error.
int ReadWhole(const char* path, std::string& contents) {
  const FileDescriptor file(::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (!file || ::fstat(file.get(), &status) != 0) {
    return errno;
  }
  FileRead read = ReadToEnd(static_cast<std::uint64_t>(status.st_size), kLargestSize,
                            [&file](char* destination, std::size_t capacity, SystemError& error) {
                              ssize_t count = 0;
                              do {
                                count = ::read(file.get(), destination, capacity);
                              } while (count < 0 && errno == EINTR);
                              if (count < 0) {
                                error = SystemError{static_cast<unsigned long>(errno)};
                              }
                              return count;
                            });
  if (read.result == FileRead::Result::kTooLarge) {
    return EFBIG;
  }
  if (read.result != FileRead::Result::kRead) {
    return read.error.code != 0 ? static_cast<int>(read.error.code) : EIO;
  }
  contents = std::move(read.contents);
  return 0;
}

struct CloseStream {
  void operator()(std::FILE* stream) const { static_cast<void>(std::fclose(stream)); }
};

// Gives visit each entry of the file at path until visit returns true: 0 then, or once every entry
// was given; else the error that stopped the reading. The file is read whole by the library, which
// sees every error of its reads; read_entry (fgetpwent_r or fgetgrent_r, which parse an entry as
// the C library's files source does) then reads the entries from a stream over that copy. They
// answer ENOENT at the stream's end, the only failure of a read from memory, and rewind to the
// entry's start when the buffer is too small.
template <typename Entry, typename ReadEntry, typename Visit>
int ReadEachEntry(const char* path, const ReadEntry& read_entry, const Visit& visit) {
  std::string contents;
  if (const int error = ReadWhole(path, contents); error != 0) {
    return error;
  }
  // A stream over memory needs at least a byte.
  if (contents.empty()) {
    return 0;
  }
  const std::unique_ptr<std::FILE, CloseStream> stream(
      ::fmemopen(contents.data(), contents.size(), "r"));
  if (!stream) {
    return errno;
  }
  std::vector<char> scratch;
  for (;;) {
    Entry entry{};
    Entry* found = nullptr;
    const int error = FillGrowing(scratch, [&](char* buffer, std::size_t size) {
      return read_entry(stream.get(), &entry, buffer, size, &found);
    });
    if (error == ENOENT) {
      return 0;
    }
    if (error != 0 || found == nullptr) {
      return error != 0 ? error : EIO;
    }
    if (visit(*found)) {
      return 0;
    }
  }
}

// What a keyed look-up of the name services (getpwuid_r, getpwnam_r or getgrgid_r bound to its
// key, none of which takes a cursor) finds, as take gives it; nullopt when there is no entry.
template <typename Entry, typename Result, typename Find, typename Take>
LookUp<Result> Keyed(Database database, const Find& find, const Take& take) {
  std::vector<char> scratch;
  Entry entry{};
  Entry* found = nullptr;
  if (const int error = FillGrowing(
          scratch,
          [&](char* buffer, std::size_t size) { return find(&entry, buffer, size, &found); });
      error != 0) {
    return {.failure = Failure(database, error)};
  }
  if (found == nullptr) {
    return {};
  }
  return {.found = take(*found)};
}

UserAccount AccountOf(const passwd& entry) {
  return {.name = entry.pw_name != nullptr ? entry.pw_name : "",
          .home = entry.pw_dir != nullptr ? entry.pw_dir : "",
          .id = entry.pw_uid,
          .primary_group = entry.pw_gid};
}

LookUp<UserAccount> KeyedUser(uid_t user_id) {
  return Keyed<passwd, UserAccount>(
      Database::kPasswordServices,
      [user_id](passwd* entry, char* buffer, std::size_t size, passwd** found) {
        return ::getpwuid_r(user_id, entry, buffer, size, found);
      },
      AccountOf);
}

// The first user of /etc/passwd that matches (as the name services answer from it first), or else
// what keyed, a keyed look-up, finds in the other sources. That look-up reads the file again, and
// a failure there is no matter: the library's own reading showed that the file lacks the key.
template <typename Matches, typename KeyedLookUp>
LookUp<UserAccount> FindUserBy(const Matches& matches, const KeyedLookUp& keyed) {
  std::optional<UserAccount> user;
  if (const int error = ReadEachEntry<passwd>(kPasswordFile, ::fgetpwent_r,
                                              [&](const passwd& entry) {
                                                if (matches(entry)) {
                                                  user = AccountOf(entry);
                                                }
                                                return user.has_value();
                                              });
      error != 0) {
    return {.failure = Failure(Database::kPasswordFile, error)};
  }
  if (user) {
    return {.found = std::move(user)};
  }
  return keyed();
}

// The first member of a group's entry other than its owner (any member, when the owner is
// unknown).
std::optional<std::string> OtherMember(const group& entry,
                                       const std::optional<UserAccount>& owner) {
  for (char* const* member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
    if (!owner || owner->name != *member) {
      return std::string(*member);
    }
  }
  return std::nullopt;
}

// The name of the first group of /etc/group with the ID, or else what the other sources answer by
// key, as for a user.
LookUp<std::string> FindGroupName(gid_t group_id) {
  std::optional<std::string> name;
  if (const int error = ReadEachEntry<group>(kGroupFile, ::fgetgrent_r,
                                             [&](const group& entry) {
                                               if (entry.gr_gid == group_id) {
                                                 name =
                                                     entry.gr_name != nullptr ? entry.gr_name : "";
                                               }
                                               return name.has_value();
                                             });
      error != 0) {
    return {.failure = Failure(Database::kGroupFile, error)};
  }
  if (name) {
    return {.found = std::move(name)};
  }
  return Keyed<group, std::string>(
      Database::kGroupServices,
      [group_id](group* entry, char* buffer, std::size_t size, group** found) {
        return ::getgrgid_r(group_id, entry, buffer, size, found);
      },
      [](const group& entry) {
        return std::string(entry.gr_name != nullptr ? entry.gr_name : "");
      });
}

GroupSharing Failed(LookUpFailure failure) {
  return {.shared = std::nullopt, .other = "", .failure = failure};
}

}  // namespace

LookUp<UserAccount> FindUser(unsigned long user_id) {
  const auto id = static_cast<uid_t>(user_id);
  return FindUserBy([id](const passwd& entry) { return entry.pw_uid == id; },
                    [id] { return KeyedUser(id); });
}

std::optional<PartyName> NameOfParty(const Party& party) {
  std::optional<std::string> name;
  if (party.kind == Party::Kind::kUser) {
    LookUp<UserAccount> user = FindUser(party.id);
    if (user.found) {
      name = std::move(user.found->name);
    }
  } else if (party.kind == Party::Kind::kGroup) {
    name = FindGroupName(static_cast<gid_t>(party.id)).found;
  }
  // An entry without a name names nobody.
  if (name && name->empty()) {
    return std::nullopt;
  }
  return name;
}

LookUp<InvokingUser> UserWhoStartedRoot() {
  if (::getuid() != 0) {
    return {};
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
      return {.found = InvokingUser{.id = id, .command = command}};
    }
  }
  const std::optional<std::string> name = EnvironmentVariable("DOAS_USER");
  if (!name) {
    return {};
  }
  const LookUp<UserAccount> user = FindUserBy(
      [&name](const passwd& entry) { return entry.pw_name != nullptr && *name == entry.pw_name; },
      [&name] {
        return Keyed<passwd, UserAccount>(
            Database::kPasswordServices,
            [&name](passwd* entry, char* buffer, std::size_t size, passwd** found) {
              return ::getpwnam_r(name->c_str(), entry, buffer, size, found);
            },
            AccountOf);
      });
  if (!user.found) {
    return {.failure = user.failure};
  }
  return {.found = InvokingUser{.id = user.found->id, .command = "doas"}};
}

// /etc/passwd is read once, for the owner and for another account whose primary group it is;
// /etc/group then, every entry with the group's ID, up to another member. A private group, the
// common case, costs one reading of each; either stops once the group is known to be shared.
GroupSharing SharingOfGroup(GroupAndOwner object) {
  const unsigned long group_id = object.group;
  const unsigned long owner_id = object.owner;
  const auto group_key = static_cast<gid_t>(group_id);
  const auto owner_key = static_cast<uid_t>(owner_id);
  std::optional<UserAccount> owner;
  std::optional<std::string> other;
  if (const int error = ReadEachEntry<passwd>(kPasswordFile, ::fgetpwent_r,
                                              [&](const passwd& entry) {
                                                if (entry.pw_uid == owner_key) {
                                                  if (!owner) {
                                                    owner = AccountOf(entry);
                                                  }
                                                } else if (entry.pw_gid == group_key && !other) {
                                                  other = AccountOf(entry).name;
                                                }
                                                return owner &&
                                                       (owner->primary_group != group_id || other);
                                              });
      error != 0) {
    return Failed(Failure(Database::kPasswordFile, error));
  }
  if (!owner) {
    LookUp<UserAccount> keyed = KeyedUser(owner_key);
    if (keyed.failure) {
      return Failed(*keyed.failure);
    }
    owner = std::move(keyed.found);
  }
  // This process's user, when no database has it, has the group the process runs with as its
  // primary.
  const std::optional<unsigned long> primary =
      owner                    ? std::optional<unsigned long>(owner->primary_group)
      : owner_id == ::getuid() ? std::optional<unsigned long>(::getgid())
                               : std::nullopt;
  if (primary != group_id) {
    return {.shared = Exposure::Shared::kNotOwnersPrimary, .other = ""};
  }
  if (other) {
    return {.shared = Exposure::Shared::kPrimaryOfAnother, .other = std::move(*other)};
  }
  bool listed = false;
  std::optional<std::string> member;
  if (const int error = ReadEachEntry<group>(kGroupFile, ::fgetgrent_r,
                                             [&](const group& entry) {
                                               if (entry.gr_gid != group_key) {
                                                 return false;
                                               }
                                               listed = true;
                                               member = OtherMember(entry, owner);
                                               return member.has_value();
                                             });
      error != 0) {
    return Failed(Failure(Database::kGroupFile, error));
  }
  // The name services answer a key from /etc/group before the other sources (nsswitch.conf lists
  // files first): they are asked only for a group that the file lacks, as for a user.
  if (!listed) {
    LookUp<std::optional<std::string>> keyed = Keyed<group, std::optional<std::string>>(
        Database::kGroupServices,
        [group_key](group* entry, char* buffer, std::size_t size, group** found) {
          return ::getgrgid_r(group_key, entry, buffer, size, found);
        },
        [&owner](const group& entry) { return OtherMember(entry, owner); });
    if (keyed.failure) {
      return Failed(*keyed.failure);
    }
    if (keyed.found) {
      member = std::move(*keyed.found);
    }
  }
  if (member) {
    return {.shared = Exposure::Shared::kMember, .other = std::move(*member)};
  }
  return {.shared = std::nullopt, .other = ""};
}

}  // namespace openvr_api::platform

#include "platform/linux/user_database_linux.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>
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

// An entry of /etc/passwd or /etc/group, as the C library's files source parses its line. Its
// readers differ in which lines they take: every one passes over empty lines and comments, and a
// look-up by key the names that begin with + or - too (which the compat source reads as other
// sources' entries); but initgroups, which gives a login its groups, parses every line of
// /etc/group, comments included.
struct PasswordEntry {
  std::string_view name;
  uid_t id;
  gid_t group;
  std::string_view home;
  bool by_key;  // a look-up by key may answer it
};
struct GroupEntry {
  std::string_view name;
  gid_t id;
  std::string_view members;  // separated by commas
  bool by_key;
  bool comment;  // only initgroups reads it
};

// The field that line begins with, up to the next colon, which is taken off line with it; the
// rest of line when it holds no colon.
std::string_view NextField(std::string_view& line) {
  const std::size_t colon = std::min(line.find(':'), line.size());
  const std::string_view field = line.substr(0, colon);
  line.remove_prefix(std::min(colon + 1, line.size()));
  return field;
}

// text without the white space it begins with, as the C library's isspace sees it.
std::string_view WithoutLeadingBlanks(std::string_view text) {
  return text.substr(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
}

// A user or group ID as the files source reads it with strtoull: white space, a sign and decimal
// digits, and nothing else before the colon; a minus sign negates modulo 2^64 and a number beyond
// 64 bits is the largest, and the result must fit in 32 bits ("-0" is 0). nullopt for a field it
// refuses, which makes it pass the line over.
std::optional<std::uint32_t> IdField(std::string_view field) {
  field = WithoutLeadingBlanks(field);
  const bool negative = field.starts_with('-');
  if (negative || field.starts_with('+')) {
    field.remove_prefix(1);
  }
  // Digits only, to the field's end; beyond 64 bits is read as the largest number, beyond 32.
  std::uint64_t value = 0;
  const char* const end = field.data() + field.size();
  if (const auto [stop, error] = std::from_chars(field.data(), end, value);
      field.empty() || stop != end || error != std::errc{}) {
    return std::nullopt;
  }
  if (negative) {
    value = 0 - value;
  }
  if (value > UINT32_MAX) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// A line as the files source sees it: the text up to the first NUL, as the C library's readers
// take each line for a string, with the white space before it skipped.
struct Line {
  std::string_view text;
  bool comment;        // empty, or a comment
  bool other_sources;  // a name that begins with + or -
  // The files source's readers by key (glibc 2.36, at least) move a line over its leading white
  // space without the NUL that ends it: where no newline ends the string, they read its last
  // bytes, as many as were skipped, twice. Those bytes, or nothing.
  std::string_view echo;
};

// Gives visit each line of contents until visit returns true.
template <typename Visit>
void EachLine(std::string_view contents, const Visit& visit) {
  const bool has_nul = contents.find('\0') != std::string_view::npos;
  while (!contents.empty()) {
    const std::size_t end = contents.find('\n');
    std::string_view written = contents.substr(0, std::min(end, contents.size()));
    contents.remove_prefix(std::min(end, contents.size() - 1) + 1);
    bool newline_ends_it = end != std::string_view::npos;
    if (has_nul && written.find('\0') != std::string_view::npos) {
      written = written.substr(0, written.find('\0'));
      newline_ends_it = false;
    }
    const std::string_view text = WithoutLeadingBlanks(written);
    const std::size_t skipped = written.size() - text.size();
    if (visit(Line{.text = text,
                   .comment = text.empty() || text.starts_with('#'),
                   .other_sources = text.starts_with('+') || text.starts_with('-'),
                   .echo = newline_ends_it ? std::string_view{}
                                           : written.substr(written.size() - skipped)})) {
      return;
    }
  }
}

// The next ID field of rest, taken off it; nullopt when the files source passes the line over.
// Where the name begins with + or -, an empty field is 0, if a colon ends it.
std::optional<std::uint32_t> NextId(const Line& line, std::string_view& rest) {
  if (rest.empty()) {
    return std::nullopt;
  }
  const std::string_view field = NextField(rest);
  if (line.other_sources && field.empty()) {
    return 0;
  }
  return IdField(field);
}

// Gives visit the entry that text, line's text or a reading of it, holds: what visit returns, or
// false for text that the files source passes over.
template <typename Visit>
bool VisitPasswordEntry(const Line& line, std::string_view text, const Visit& visit) {
  PasswordEntry entry{
      .name = NextField(text), .id = 0, .group = 0, .home = "", .by_key = !line.other_sources};
  // A name alone, beginning with + or -, has the IDs 0.
  if (!line.other_sources || !text.empty()) {
    NextField(text);  // the password
    const std::optional<std::uint32_t> id = NextId(line, text);
    const std::optional<std::uint32_t> group = NextId(line, text);
    if (!id || !group) {
      return false;
    }
    entry.id = *id;
    entry.group = *group;
    NextField(text);  // the comment
    entry.home = NextField(text);
  }
  return visit(entry);
}

// Gives visit each entry of /etc/passwd until visit returns true: 0 then, or once every entry was
// given; else the error that stopped the reading. Comments, which no reader of this file takes,
// are passed over; a line whose end the readers by key read twice is given as it is written and
// as they read it. The library reads the file whole itself, so it sees every error, and parses it
// itself: the C library's own parsers of a stream lose the rest of an entry longer than their
// buffer in the releases before 2.32, and fmemopen, for a stream over a copy, needs 2.22.
template <typename Visit>
int EachPasswordEntry(const Visit& visit) {
  std::string contents;
  if (const int error = ReadWhole(kPasswordFile, contents); error != 0) {
    return error;
  }
  EachLine(contents, [&visit](const Line& line) {
    if (line.comment) {
      return false;
    }
    if (VisitPasswordEntry(line, line.text, visit)) {
      return true;
    }
    return !line.echo.empty() &&
           VisitPasswordEntry(line, std::string(line.text) + std::string(line.echo), visit);
  });
  return 0;
}

// The same for /etc/group, every line that parses, comments included.
template <typename Visit>
int EachGroupEntry(const Visit& visit) {
  std::string contents;
  if (const int error = ReadWhole(kGroupFile, contents); error != 0) {
    return error;
  }
  EachLine(contents, [&visit](const Line& line) {
    std::string_view rest = line.text;
    GroupEntry entry{.name = NextField(rest),
                     .id = 0,
                     .members = "",
                     .by_key = !line.comment && !line.other_sources,
                     .comment = line.comment};
    if (!line.other_sources || !rest.empty()) {
      NextField(rest);  // the password
      const std::optional<std::uint32_t> id = NextId(line, rest);
      if (!id) {
        return false;
      }
      entry.id = *id;
      entry.members = rest;
    }
    return visit(entry);
  });
  return 0;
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
UserAccount AccountOfLine(const PasswordEntry& entry) {
  return {.name = std::string(entry.name),
          .home = std::string(entry.home),
          .id = entry.id,
          .primary_group = entry.group};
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
  if (const int error = EachPasswordEntry([&](const PasswordEntry& entry) {
        if (entry.by_key && matches(entry)) {
          user = AccountOfLine(entry);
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

// The user with the name, as a login by that name finds it: the first of /etc/passwd, or else
// what the other sources answer by key.
LookUp<UserAccount> FindUserNamed(const std::string& name) {
  return FindUserBy([&name](const PasswordEntry& entry) { return entry.name == name; },
                    [&name] {
                      return Keyed<passwd, UserAccount>(
                          Database::kPasswordServices,
                          [&name](passwd* entry, char* buffer, std::size_t size, passwd** found) {
                            return ::getpwnam_r(name.c_str(), entry, buffer, size, found);
                          },
                          AccountOf);
                    });
}

// The members of a group that its owner does not account for: the first other, and whether the
// owner's name is listed too (which is the owner's only if a login by that name finds the owner).
struct OtherMembers {
  std::optional<std::string> other;
  bool owner_listed = false;
};

// Takes member into members: the first other member, or that the owner's name is listed (any
// member is another when the owner is unknown).
void TakeMember(std::string_view member, const std::optional<UserAccount>& owner,
                OtherMembers& members) {
  if (owner && owner->name == member) {
    members.owner_listed = true;
  } else if (!members.other) {
    members.other = std::string(member);
  }
}

// The members of a group's entry as the name services give it.
OtherMembers OtherMembersOf(const group& entry, const std::optional<UserAccount>& owner) {
  OtherMembers members;
  for (char* const* member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
    TakeMember(*member, owner, members);
  }
  return members;
}

// The same of a group's line in /etc/group, taken into members: its members separated by
// commas, white space before each skipped and empty ones passed over, as the files source lists
// them.
void TakeMembersOf(const GroupEntry& entry, const std::optional<UserAccount>& owner,
                   OtherMembers& members) {
  for (std::string_view list = entry.members; !list.empty() && !members.other;) {
    const std::size_t comma = std::min(list.find(','), list.size());
    const std::string_view member = WithoutLeadingBlanks(list.substr(0, comma));
    list.remove_prefix(std::min(comma + 1, list.size()));
    if (!member.empty()) {
      TakeMember(member, owner, members);
    }
  }
}

// The name of the first group of /etc/group with the ID, or else what the other sources answer by
// key, as for a user.
LookUp<std::string> FindGroupName(gid_t group_id) {
  std::optional<std::string> name;
  if (const int error = EachGroupEntry([&](const GroupEntry& entry) {
        if (entry.by_key && entry.id == group_id) {
          name = std::string(entry.name);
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
  return FindUserBy([id](const PasswordEntry& entry) { return entry.id == id; },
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
  const LookUp<UserAccount> user = FindUserNamed(*name);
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
  if (const int error = EachPasswordEntry([&](const PasswordEntry& entry) {
        if (entry.id == owner_key) {
          if (!owner && entry.by_key) {
            owner = AccountOfLine(entry);
          }
        } else if (entry.group == group_key && !other) {
          other = std::string(entry.name);
        }
        return owner && (owner->primary_group != group_id || other);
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
  OtherMembers members;
  bool in_comment = false;
  if (const int error = EachGroupEntry([&](const GroupEntry& entry) {
        if (entry.id != group_key) {
          return false;
        }
        listed = listed || entry.by_key;
        TakeMembersOf(entry, owner, members);
        in_comment = members.other && entry.comment;
        return members.other.has_value();
      });
      error != 0) {
    return Failed(Failure(Database::kGroupFile, error));
  }
  // The name services answer a key from /etc/group before the other sources (nsswitch.conf lists
  // files first): they are asked only for a group that the file lacks, as for a user, where no
  // comment or name beginning with + or - showed another member already.
  if (!listed && !members.other) {
    LookUp<OtherMembers> keyed = Keyed<group, OtherMembers>(
        Database::kGroupServices,
        [group_key](group* entry, char* buffer, std::size_t size, group** found) {
          return ::getgrgid_r(group_key, entry, buffer, size, found);
        },
        [&owner](const group& entry) { return OtherMembersOf(entry, owner); });
    if (keyed.failure) {
      return Failed(*keyed.failure);
    }
    if (keyed.found) {
      members.other = std::move(keyed.found->other);
      members.owner_listed = members.owner_listed || keyed.found->owner_listed;
    }
  }
  // The owner's name, listed, lets in whom a login by that name finds: an earlier account of the
  // same name, if there is one.
  if (!members.other && members.owner_listed) {
    const LookUp<UserAccount> named = FindUserNamed(owner->name);
    if (named.failure) {
      return Failed(*named.failure);
    }
    if (named.found && named.found->id != owner->id) {
      members.other = owner->name;
    }
  }
  if (members.other) {
    return {.shared = in_comment ? Exposure::Shared::kMemberInAComment : Exposure::Shared::kMember,
            .other = std::move(*members.other)};
  }
  return {.shared = std::nullopt, .other = ""};
}

}  // namespace openvr_api::platform

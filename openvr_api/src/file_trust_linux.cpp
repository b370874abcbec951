#include "file_trust_linux.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "trace.h"

namespace openvr_api::platform {
namespace {

// How a user namespace shows the IDs it does not map, root's among them: Flatpak, bubblewrap and
// rootless containers show root's folders so. The kernel's default, which systems keep.
constexpr uid_t kOverflowUserId = 65534;

// The access ACL as the kernel gives it: a version, then entries of a tag, permissions and an ID,
// little endian, as every system this library runs on is.
constexpr const char* kAclAttribute = "system.posix_acl_access";
constexpr std::size_t kAclHeaderSize = 4;
constexpr std::size_t kAclEntrySize = 8;
enum AclTag : std::uint16_t { kUser = 0x02, kOwningGroup = 0x04, kGroup = 0x08, kMask = 0x10 };
constexpr std::uint16_t kWrite = 0x02;

struct AclEntry {
  std::uint16_t tag;
  std::uint16_t permissions;
  std::uint32_t id;
};

AclEntry AclEntryAt(const char* acl, std::size_t index) {
  AclEntry entry{};
  const char* const at = acl + kAclHeaderSize + index * kAclEntrySize;
  std::memcpy(&entry.tag, at, 2);
  std::memcpy(&entry.permissions, at + 2, 2);
  std::memcpy(&entry.id, at + 4, 4);
  return entry;
}

// Who besides the owner an access ACL lets write ("user 1001", "group 100"), or "" for nobody.
std::string AclWriter(const char* acl, std::size_t size, uid_t owner) {
  const std::size_t count = (size - kAclHeaderSize) / kAclEntrySize;
  std::uint16_t mask = 7;  // the most that named users and groups get
  for (std::size_t i = 0; i < count; ++i) {
    if (const AclEntry entry = AclEntryAt(acl, i); entry.tag == kMask) {
      mask = entry.permissions;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    const AclEntry entry = AclEntryAt(acl, i);
    if ((entry.permissions & mask & kWrite) == 0 || (entry.tag == kUser && entry.id == owner)) {
      continue;
    }
    std::string who;
    if (entry.tag == kUser || entry.tag == kGroup) {
      Append(who, entry.tag == kUser ? "user " : "group ");
      Append(who, static_cast<std::uint64_t>(entry.id));
    } else if (entry.tag == kOwningGroup) {
      Append(who, "its group");
    }
    if (!who.empty()) {
      return who;
    }
  }
  return "";
}

// Whether a file or folder of this owner may decide what the process reads.
bool IsTrustedOwner(uid_t owner) {
  if (owner == ::getuid() || owner == 0 || owner == kOverflowUserId) {
    return true;
  }
  // Whoever ran sudo could run anything as root already. In a privileged process no variable
  // is read.
  const std::optional<std::string> sudo_user =
      ::getuid() == 0 ? EnvironmentVariable("SUDO_UID") : std::nullopt;
  uid_t sudo_user_id = 0;
  return sudo_user &&
         std::from_chars(sudo_user->data(), sudo_user->data() + sudo_user->size(), sudo_user_id)
                 .ptr == sudo_user->data() + sudo_user->size() &&
         sudo_user_id == owner;
}

// Who besides the trusted users may change what status describes, which is at path (open at fd,
// or -1), and the command that stops it, which the path must follow: "may be changed by any user
// (mode 0777): chmod o-w". nullopt when nobody may.
std::optional<std::string> Distrust(const struct stat& status, const std::string& path, int fd) {
  std::string words;
  if (MayBeWrittenByOthers(status)) {
    const unsigned mode = status.st_mode & 07777;
    Append(words, "may be changed by any user (mode ");
    for (int shift = 9; shift >= 0; shift -= 3) {
      words += static_cast<char>('0' + ((mode >> shift) & 7));
    }
    Append(words, "): chmod o-w");
    return words;
  }
  if (!IsTrustedOwner(status.st_uid)) {
    Append(words, "is owned by user ");
    Append(words, static_cast<std::uint64_t>(status.st_uid));
    Append(words, ", not by this user (");
    Append(words, static_cast<std::uint64_t>(::getuid()));
    Append(words, ") or root: chown ");
    Append(words, static_cast<std::uint64_t>(::getuid()));
    return words;
  }
  char acl[4096];
  const ssize_t size = fd >= 0 ? ::fgetxattr(fd, kAclAttribute, acl, sizeof acl)
                               : ::getxattr(path.c_str(), kAclAttribute, acl, sizeof acl);
  // An ACL too large to look at is taken to let somebody write.
  const std::string writer = size < 0 && errno == ERANGE ? "somebody"
                             : size > static_cast<ssize_t>(kAclHeaderSize)
                                 ? AclWriter(acl, static_cast<std::size_t>(size), status.st_uid)
                                 : "";
  if (writer.empty()) {
    return std::nullopt;
  }
  Append(words, "has an access ACL that lets ");
  Append(words, writer);
  Append(words, " change it: setfacl -b");
  return words;
}

// "<subject> <why> "<path>" mends that".
std::string Mended(std::string subject, std::string_view why, std::string_view path) {
  Append(subject, " ");
  Append(subject, why);
  Append(subject, " ");
  Append(subject, Quoted{path});
  Append(subject, " mends that");
  return subject;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder that the file at path is in, once symbolic links to the file are followed; links
// among the folders are left to the system.
std::string FolderOfFile(std::string path) {
  for (int links = 0; links < 40; ++links) {
    std::optional<std::string> target = LinkTarget(path);
    if (!target) {
      break;
    }
    path = target->starts_with('/') ? std::move(*target)
                                    : path.substr(0, path.rfind('/') + 1) + *target;
  }
  const std::size_t last_separator = path.rfind('/');
  return last_separator == 0 ? "/" : path.substr(0, last_separator);
}

// The folder's own name, without the ".." that the walk up the folders added.
std::string Resolved(const std::string& folder) {
  char* const resolved = ::realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) {
    return folder;
  }
  std::string name(resolved);
  std::free(resolved);
  return name;
}

}  // namespace

std::optional<std::string> WhoElseMayChange(int fd, const struct stat& status,
                                            const std::string& path) {
  if (std::optional<std::string> why = Distrust(status, path, fd)) {
    return Mended("it", *why, path);
  }
  // The folders above, as the system finds them: "folder/.." is the parent of wherever a link
  // among the folders led.
  struct stat home {};
  const std::optional<std::string> home_folder = HomeFolder();
  const bool has_home = home_folder && ::stat(home_folder->c_str(), &home) == 0;
  std::string folder = FolderOfFile(path);
  struct stat here {};
  if (::stat(folder.c_str(), &here) != 0) {
    return std::nullopt;
  }
  for (;;) {
    if (std::optional<std::string> why = Distrust(here, folder, -1)) {
      const std::string name = Resolved(folder);
      std::string subject = "the folder ";
      Append(subject, Quoted{name});
      Append(subject, " on its path");
      return Mended(std::move(subject), *why, name);
    }
    folder += "/..";
    struct stat parent {};
    if ((has_home && SameFile(here, home)) || ::stat(folder.c_str(), &parent) != 0 ||
        SameFile(parent, here)) {
      return std::nullopt;
    }
    here = parent;
  }
}

}  // namespace openvr_api::platform

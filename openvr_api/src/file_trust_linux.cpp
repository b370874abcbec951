#include "file_trust_linux.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform.h"
#include "platform_linux.h"
#include "text.h"

namespace openvr_api::platform {
namespace {

// How a user namespace shows the IDs it does not map, root's among them: Flatpak, bubblewrap and
// rootless containers show root's folders so. The kernel's default, which systems keep.
constexpr uid_t kOverflowUserId = 65534;

// The access ACL as the kernel gives it, little endian as every system this library runs on is:
// a version, then entries of a tag, permissions and an ID.
struct AclEntry {
  std::uint16_t tag;
  std::uint16_t permissions;
  std::uint32_t id;
};
struct Acl {
  std::uint32_t version;
  AclEntry entries[511];
};
enum AclTag : std::uint16_t { kUser = 0x02, kOwningGroup = 0x04, kGroup = 0x08, kMask = 0x10 };
constexpr std::uint16_t kWrite = 0x02;

// Who besides the owner the ACL's entries let write ("user 1001", "group 100", "its group"), or
// "" for nobody.
std::string AclWriter(std::span<const AclEntry> entries, uid_t owner) {
  std::uint16_t mask = 7;  // the most that named users and groups, and the group, get
  for (const AclEntry& entry : entries) {
    mask = entry.tag == kMask ? entry.permissions : mask;
  }
  for (const AclEntry& entry : entries) {
    if ((entry.permissions & mask & kWrite) == 0) {
      continue;
    }
    if (entry.tag == kOwningGroup) {
      return "its group";
    }
    if (entry.tag == kGroup || (entry.tag == kUser && entry.id != owner)) {
      return Words(entry.tag == kUser ? "user " : "group ", entry.id);
    }
  }
  return "";
}

// Whether a file or folder of this owner may decide what the process reads.
bool IsTrustedOwner(uid_t owner) {
  // Whoever ran sudo could run anything as root already.
  return owner == ::getuid() || owner == 0 || owner == kOverflowUserId || SudoUserId() == owner;
}

// Who besides the trusted users may change what status describes, which is at path, and the
// command that stops it, which the path must follow: "may be changed by any user (mode 0777):
// chmod o-w". nullopt when nobody may.
std::optional<std::string> Distrust(const struct stat& status, const std::string& path) {
  if (MayBeWrittenByOthers(status)) {
    const unsigned mode = status.st_mode & 07777;
    std::string words = "may be changed by any user (mode ";
    for (int shift = 9; shift >= 0; shift -= 3) {
      words += static_cast<char>('0' + ((mode >> shift) & 7));
    }
    return words + "): chmod o-w";
  }
  if (!IsTrustedOwner(status.st_uid)) {
    return Words("is owned by user ", status.st_uid, ", not by this user (", ::getuid(),
                 ") or root: run the program as its owner, or, if it is this user's, chown ",
                 ::getuid());
  }
  // Looked up by path: nobody else may change the folders, so the path names the file opened.
  // Only the part that the call fills is read.
  Acl acl;
  const ssize_t size = ::getxattr(path.c_str(), "system.posix_acl_access", &acl, sizeof acl);
  // An ACL too large to look at is taken to let somebody write.
  const std::size_t entries =
      size > 4 ? (static_cast<std::size_t>(size) - 4) / sizeof(AclEntry) : 0;
  const std::string writer = size < 0 && errno == ERANGE
                                 ? "somebody"
                                 : AclWriter(std::span(acl.entries, entries), status.st_uid);
  if (writer.empty()) {
    return std::nullopt;
  }
  return Words("has an access ACL that lets ", writer, " change it: setfacl -b");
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
  std::string name = resolved == nullptr ? folder : resolved;
  std::free(resolved);
  return name;
}

}  // namespace

std::optional<std::string> WhoElseMayChange(const struct stat& status, const std::string& path) {
  if (std::optional<std::string> why = Distrust(status, path)) {
    return Words("it ", *why, " ", Quoted{path}, " mends that");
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
    if (std::optional<std::string> why = Distrust(here, folder)) {
      const std::string name = Resolved(folder);
      return Words("the folder ", Quoted{name}, " on its path ", *why, " ", Quoted{name},
                   " mends that");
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

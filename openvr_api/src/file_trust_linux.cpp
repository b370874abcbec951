#include "file_trust_linux.h"

#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "platform.h"
#include "platform_linux.h"
#include "text.h"

namespace openvr_api::platform {
namespace {

// The most symbolic links that Linux follows in one path, beyond which it fails with ELOOP.
constexpr int kMostLinksFollowed = 40;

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

// Who besides the owner may write a file or folder: its group, and the users and groups that
// an ACL names ("user 1001", "group 100", "somebody"; "" for nobody).
struct Writers {
  bool group = false;
  std::string named;
};

Writers WritersInAcl(std::span<const AclEntry> entries, uid_t owner) {
  std::uint16_t mask = 7;  // the most that named users and groups, and the group, get
  for (const AclEntry& entry : entries) {
    mask = entry.tag == kMask ? entry.permissions : mask;
  }
  Writers writers;
  for (const AclEntry& entry : entries) {
    if ((entry.permissions & mask & kWrite) == 0) {
      continue;
    }
    if (entry.tag == kOwningGroup) {
      writers.group = true;
    } else if (writers.named.empty() &&
               (entry.tag == kGroup || (entry.tag == kUser && entry.id != owner))) {
      writers.named = Words(entry.tag == kUser ? "user " : "group ", entry.id);
    }
  }
  return writers;
}

// The writers by the mode, or by the access ACL where there is one: the ACL's entry for the
// owning group counts as the mode's group bits do.
Writers WritersOf(const std::string& path, const struct stat& status) {
  // With an ACL the mode's group bits are its mask, which caps every entry but the owner's: without
  // group write there, nobody but the owner may write, and the ACL need not be read.
  if ((status.st_mode & S_IWGRP) == 0) {
    return {};
  }
  // Only the part that the call fills is read.
  Acl acl;
  const ssize_t size = ::getxattr(path.c_str(), "system.posix_acl_access", &acl, sizeof acl);
  if (size < 0) {
    // Without an ACL the group bits are the group's; one too large to look at is taken to let
    // somebody write.
    return {.group = true, .named = errno == ERANGE ? "somebody" : ""};
  }
  const std::size_t entries =
      size > 4 ? (static_cast<std::size_t>(size) - 4) / sizeof(AclEntry) : 0;
  return WritersInAcl(std::span(acl.entries, entries), status.st_uid);
}

// The file systems whose modes and owners come from how they are mounted, as statfs names them.
std::optional<std::string_view> ModesFromTheMount(const std::string& path) {
  struct statfs system {};
  if (::statfs(path.c_str(), &system) != 0) {
    return std::nullopt;
  }
  switch (static_cast<std::uint32_t>(system.f_type)) {
    case 0x4d44:
      return "FAT";
    case 0x2011bab0:
      return "exFAT";
    case 0x5346544e:  // the old driver
    case 0x7366746e:  // ntfs3
      return "NTFS";
    case 0x65735546:
      return "FUSE";
    default:
      return std::nullopt;
  }
}

// What is walked: the registry's path as given, the home folder, and the links left to follow;
// who walks it; and what it found. The group, the home folder's status and the user who started
// root are asked for once, when first needed: the common path needs none of them.
struct Walk {
  uid_t user;
  std::optional<gid_t> group;
  std::string registry;
  std::optional<std::string> home;  // as written, without a '/' at its end
  std::optional<std::optional<struct stat>> home_status;
  std::optional<std::optional<InvokingUser>> invoker;
  int links_left;  // kMostLinksFollowed at first
  std::vector<std::string> distrust;
};

gid_t GroupOf(Walk& walk) {
  if (!walk.group) {
    walk.group = ::getgid();
  }
  return *walk.group;
}

// What the home folder is, symbolic links followed; nullopt when there is none.
const std::optional<struct stat>& HomeStatus(Walk& walk) {
  if (!walk.home_status) {
    struct stat home {};
    walk.home_status = walk.home && ::stat(walk.home->c_str(), &home) == 0
                           ? std::optional<struct stat>(home)
                           : std::nullopt;
  }
  return *walk.home_status;
}

// The user who started this root process through sudo, pkexec or doas, if one did.
const std::optional<InvokingUser>& InvokerOf(Walk& walk) {
  if (!walk.invoker) {
    walk.invoker = UserWhoStartedRoot();
  }
  return *walk.invoker;
}

// Whether the group of a file or folder is its owner's private one. This user's own group whose
// ID is the user's is, with no look-up; others cost a look-up in the databases.
bool GroupIsPrivate(const struct stat& status, Walk& walk) {
  if (status.st_gid == status.st_uid && status.st_uid == walk.user &&
      status.st_gid == GroupOf(walk)) {
    return true;
  }
  return IsPrivateGroupOf(status.st_gid, status.st_uid);
}

// Why somebody untrusted may change a file or folder, and the remedy: a command, which the
// file's name follows, or advice in words.
struct Reason {
  enum class Kind { kMode, kOwner, kAcl };
  Kind kind;
  std::string what;
  std::string command;
  std::string advice;
};

std::string ModeInOctal(const struct stat& status) {
  const unsigned mode = status.st_mode & 07777;
  std::string digits = "0000";
  for (int digit = 0; digit < 4; ++digit) {
    digits[static_cast<std::size_t>(digit)] =
        static_cast<char>('0' + ((mode >> (9 - 3 * digit)) & 7));
  }
  return digits;
}

// Why the owner of a file or folder is not trusted, if it is not. Where a user namespace may
// hide the owner (strict), user ID 65534 is not trusted.
std::optional<Reason> OwnerReason(const struct stat& status, bool strict, Walk& walk) {
  const uid_t owner = status.st_uid;
  if (owner == walk.user || owner == 0 || (owner == kOverflowUserId && !strict)) {
    return std::nullopt;
  }
  // Whoever ran sudo, pkexec or doas could run anything as root already.
  const std::optional<InvokingUser>& invoker = InvokerOf(walk);
  if (invoker && invoker->id == owner) {
    return std::nullopt;
  }
  Reason reason{
      .kind = Reason::Kind::kOwner,
      .what = Words("is owned by user ", owner, ", not by this user (", walk.user, ") or root"),
      .command = Words("run the program as its owner, or, if it is this user's, chown ", walk.user),
      .advice = {}};
  if (owner == kOverflowUserId) {
    reason.what +=
        "; a user namespace shows so root and every user it does not map, so its owner may be "
        "hidden by one";
    reason.command.clear();
    reason.advice =
        "run the program outside the user namespace, or name the runtime with "
        "VR_OVERRIDE=<folder>";
  } else if (walk.user == 0 && !invoker && HomeStatus(walk) && HomeStatus(walk)->st_uid == owner) {
    // su -m, or su without "-", keeps the user's HOME.
    reason.command.clear();
    reason.advice = Words("this process runs as root with the home folder of user ", owner,
                          ", as su -m and su without - leave it: run the program as that user, "
                          "or name the runtime with VR_OVERRIDE=<folder>");
  }
  return reason;
}

// Why somebody untrusted may change the file or folder at path, which status describes.
std::vector<Reason> Reasons(const std::string& path, const struct stat& status, bool strict,
                            Walk& walk) {
  std::vector<Reason> reasons;
  if (MayBeWrittenByOthers(status)) {
    reasons.push_back({.kind = Reason::Kind::kMode,
                       .what = Words("may be changed by any user (mode ", ModeInOctal(status), ")"),
                       .command = "chmod o-w",
                       .advice = {}});
  }
  if (std::optional<Reason> owner = OwnerReason(status, strict, walk)) {
    reasons.push_back(std::move(*owner));
  }
  const Writers writers = WritersOf(path, status);
  if (!writers.named.empty()) {
    reasons.push_back({.kind = Reason::Kind::kAcl,
                       .what = Words("has an access ACL that lets ", writers.named, " change it"),
                       .command = "setfacl -b",
                       .advice = {}});
  }
  if (writers.group && !IsStickyFolder(status) && !GroupIsPrivate(status, walk)) {
    reasons.push_back(
        {.kind = Reason::Kind::kMode,
         .what = Words("may be changed by group ", status.st_gid, " (mode ", ModeInOctal(status),
                       "), which is not the private group of its owner"),
         .command = "chmod g-w",
         .advice = {}});
  }
  return reasons;
}

// The name of a folder or file as the system finds it, without the ".." and links of the path
// as written.
std::string Resolved(const std::string& path) {
  char* const resolved = ::realpath(path.c_str(), nullptr);
  std::string name = resolved == nullptr ? path : resolved;
  std::free(resolved);
  return name;
}

// Adds a line to the walk's for each reason why the file or folder at path may be changed.
void Check(const std::string& path, const struct stat& status, bool strict, Walk& walk) {
  const std::vector<Reason> reasons = Reasons(path, status, strict, walk);
  if (reasons.empty()) {
    return;
  }
  const bool registry = path == walk.registry;
  const std::string name = registry ? path : Resolved(path);
  const std::string subject =
      registry ? "it"
      : S_ISDIR(status.st_mode)
          ? Words("the folder ", Quoted{name}, " on its path")
          : Words("the file ", Quoted{name}, " that a link on its path leads to");
  const std::optional<std::string_view> mounted = ModesFromTheMount(path);
  for (const Reason& reason : reasons) {
    std::string remedy = reason.command.empty()
                             ? reason.advice
                             : Words(reason.command, " ", Quoted{name}, " mends that");
    if (mounted && reason.kind == Reason::Kind::kMode) {
      remedy = Words("on this ", *mounted,
                     " file system the modes come from how it is mounted (its umask, fmask and "
                     "dmask options), which chmod does not change: mount it with options that "
                     "leave the group and others no write, or keep the registry on a Linux file "
                     "system");
    } else if (mounted && reason.kind == Reason::Kind::kOwner && !reason.command.empty()) {
      remedy = Words("on this ", *mounted,
                     " file system the owner comes from how it is mounted (its uid option), which "
                     "chown does not change: mount it with this user's, or keep the registry on a "
                     "Linux file system");
    }
    walk.distrust.push_back(Words(subject, " ", reason.what, ": ", remedy));
  }
}

// A path without the '/' at its end: "/a/b" for "/a/b/", "/" for "/".
std::string_view WithoutSeparatorAtTheEnd(std::string_view path) {
  const std::size_t last = path.find_last_not_of('/');
  return last == std::string_view::npos ? path.substr(0, 1) : path.substr(0, last + 1);
}

// The folder that the last name of an absolute path is in, as written: "/a/b" for "/a/b/c" and
// "/a/b/c/", "/" for "/a" and "/".
std::string FolderAsWritten(std::string_view path) {
  path = WithoutSeparatorAtTheEnd(path);
  return std::string(WithoutSeparatorAtTheEnd(path.substr(0, path.rfind('/') + 1)));
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Checks the file or folder at path (absolute) and every folder above it as written, up to the
// home folder or the root. A symbolic link among them is not checked itself: what it leads to
// is, in its place, with the folders above that. Of them, the first strict ones must not
// belong to user ID 65534; a link among those hands the rest on to what it leads to, at most
// that and its own folder.
void CheckPath(const std::string& path, int strict, Walk& walk) {
  std::string item = path;
  for (int position = 0;; ++position) {
    struct stat status {};
    if (::lstat(item.c_str(), &status) != 0) {
      return;
    }
    if (!S_ISLNK(status.st_mode)) {
      Check(item, status, position < strict, walk);
    } else if (walk.links_left > 0) {
      --walk.links_left;
      if (const std::optional<std::string> target = LinkTarget(item)) {
        const std::string folder = FolderAsWritten(item);
        CheckPath(
            target->starts_with('/') ? *target : (folder == "/" ? "" : folder) + "/" + *target,
            std::clamp(strict - position, 0, 2), walk);
      }
    }
    // A folder below the home folder as written is not the home folder; another may be, reached
    // by another name.
    const bool home = walk.home && (item == *walk.home ||
                                    (!item.starts_with(*walk.home + "/") && HomeStatus(walk) &&
                                     SameFile(status, *HomeStatus(walk))));
    std::string folder = FolderAsWritten(item);
    if (home || folder == item) {
      return;
    }
    item = std::move(folder);
  }
}

}  // namespace

std::vector<std::string> WhoElseMayChange(const std::string& path) {
  Walk walk{.user = ::getuid(),
            .group = std::nullopt,
            .registry = path,
            .home = HomeFolder(),
            .home_status = std::nullopt,
            .invoker = std::nullopt,
            .links_left = kMostLinksFollowed,
            .distrust = {}};
  if (walk.home) {
    walk.home = std::string(WithoutSeparatorAtTheEnd(*walk.home));
  }
  // The registry, its folder and the configuration folder.
  CheckPath(path, 3, walk);
  return std::move(walk.distrust);
}

}  // namespace openvr_api::platform

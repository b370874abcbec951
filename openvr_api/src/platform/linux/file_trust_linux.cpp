#include "platform/linux/file_trust_linux.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <map>
#include <span>
#include <utility>

#include "platform/linux/file_descriptor_linux.h"
#include "platform/linux/user_database_linux.h"

namespace openvr_api::platform {
namespace {

// How a user namespace shows the IDs it does not map, root's among them: Flatpak, bubblewrap and
// rootless containers show root's folders so. The kernel's default, which systems keep.
constexpr uid_t kOverflowUserId = 65534;

// The access ACL as the kernel gives it, in little-endian order: a version, then entries of a
// tag, permissions and an ID. Read as the machine's own integers, which is only right there.
static_assert(std::endian::native == std::endian::little,
              "the ACL's extended attribute is read as little-endian integers");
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
constexpr std::uint16_t kAclWrite = 0x02;

AclWriters WritersInAcl(std::span<const AclEntry> entries, uid_t owner) {
  std::uint16_t mask = 7;  // the most that named users and groups, and the group, get
  for (const AclEntry& entry : entries) {
    mask = entry.tag == kMask ? entry.permissions : mask;
  }
  AclWriters writers;
  for (const AclEntry& entry : entries) {
    if ((entry.permissions & mask & kAclWrite) == 0) {
      continue;
    }
    if (entry.tag == kOwningGroup) {
      writers.group = true;
    } else if (!writers.named &&
               (entry.tag == kGroup || (entry.tag == kUser && entry.id != owner))) {
      writers.named = Party{.kind = entry.tag == kUser ? Party::Kind::kUser : Party::Kind::kGroup,
                            .id = entry.id};
    }
  }
  return writers;
}

// The writers by the access ACL, read through a descriptor that may read it: a folder's
// path-only descriptor cannot, so the folder is opened for reading through it.
AclWriters WritersOf(int descriptor, const struct stat& status) {
  FileDescriptor folder;
  if (S_ISDIR(status.st_mode)) {
    folder = FileDescriptor(::openat(descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
      return {.readable = false};
    }
    descriptor = folder.get();
  }
  // Only the part that the call fills is read.
  Acl acl;
  const ssize_t size = ::fgetxattr(descriptor, "system.posix_acl_access", &acl, sizeof acl);
  if (size >= 0) {
    const std::size_t entries =
        size > 4 ? (static_cast<std::size_t>(size) - 4) / sizeof(AclEntry) : 0;
    return WritersInAcl(std::span(acl.entries, entries), status.st_uid);
  }
  // Without an ACL the group bits are the group's; one too large to look at is taken to let
  // somebody write. A file system that shows no ACL (an NFS or SMB share's, say) may keep one
  // elsewhere, whose entries the group bits stand for as its mask (ENOTSUP is EOPNOTSUPP).
  if (errno == ENODATA) {
    return {.group = true};
  }
  if (errno == EOPNOTSUPP) {
    return {.shown = false};
  }
  if (errno == ERANGE) {
    return {.group = true, .named = Party{.kind = Party::Kind::kSomebody}};
  }
  return {.readable = false};
}

// The file systems whose modes and owners come from how they are mounted, as statfs names them.
std::optional<std::string_view> ModesFromTheMount(int descriptor) {
  struct statfs system {};
  if (::fstatfs(descriptor, &system) != 0) {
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

// What every judgement of one walk shares: who this user is, the home folder, and what was
// looked up in the databases, once, when first needed; a look-up that failed is not kept, and is
// made again where it is needed again.
struct TrustContext {
  uid_t user;
  std::optional<struct stat> home;  // symbolic links followed
  std::optional<std::optional<InvokingUser>> invoker{};
  std::map<std::pair<gid_t, uid_t>, GroupSharing> sharing{};
};

// The user who started this root process through sudo, pkexec or doas, if one did.
LookUp<InvokingUser> InvokerOf(TrustContext& context) {
  if (context.invoker) {
    return {.found = *context.invoker};
  }
  LookUp<InvokingUser> invoker = UserWhoStartedRoot();
  if (!invoker.failure) {
    context.invoker = invoker.found;
  }
  return invoker;
}

GroupSharing SharingOf(const struct stat& status, TrustContext& context) {
  const std::pair<gid_t, uid_t> key{status.st_gid, status.st_uid};
  if (const auto known = context.sharing.find(key); known != context.sharing.end()) {
    return known->second;
  }
  GroupSharing sharing = SharingOfGroup({.group = status.st_gid, .owner = status.st_uid});
  if (!sharing.failure) {
    context.sharing.emplace(key, sharing);
  }
  return sharing;
}

// A link is changed through its folder, which is judged as a folder: its mode means nothing, and
// its owner counts only in a sticky folder, where that owner may replace it.
bool ModeCounts(const WalkedObject& object) { return object.place != WalkedObject::Place::kLink; }
bool OwnerCounts(const WalkedObject& object) {
  return ModeCounts(object) || object.in_sticky_folder;
}

// Why the owner of an object is not trusted: a hint, or the look-up that would have told whether
// the owner started this root process, and failed.
struct UntrustedOwnerWhy {
  Exposure::OwnerHint hint = Exposure::OwnerHint::kNone;
  std::optional<LookUpFailure> failure{};
};

// Why the owner of an object is not trusted, if it is not.
std::optional<UntrustedOwnerWhy> UntrustedOwner(const WalkedObject& object, TrustContext& context) {
  const uid_t owner = object.status.st_uid;
  if (owner == context.user || owner == 0 ||
      (owner == kOverflowUserId && !object.overflow_owner_refused)) {
    return std::nullopt;
  }
  // Whoever ran sudo, pkexec or doas could run anything as root already.
  const LookUp<InvokingUser> invoker = InvokerOf(context);
  if (invoker.failure) {
    return UntrustedOwnerWhy{.failure = invoker.failure};
  }
  if (invoker.found && invoker.found->id == owner) {
    return std::nullopt;
  }
  if (owner == kOverflowUserId) {
    return UntrustedOwnerWhy{.hint = Exposure::OwnerHint::kUserNamespace};
  }
  // su -m (or -p) keeps the user's HOME; su without "-" sets the target user's.
  if (context.user == 0 && !invoker.found && context.home && context.home->st_uid == owner) {
    return UntrustedOwnerWhy{.hint = Exposure::OwnerHint::kHomeOfOwner};
  }
  return UntrustedOwnerWhy{};
}

// Adds to exposures why somebody untrusted may change the object, if anybody may.
void JudgeObject(const WalkedObject& object, TrustContext& context,
                 std::vector<Exposure>& exposures) {
  if (!OwnerCounts(object)) {
    return;
  }
  const struct stat& status = object.status;
  const auto add = [&](Exposure::Kind kind, Party who) -> Exposure& {
    return exposures.emplace_back(Exposure{.kind = kind,
                                           .place = object.place,
                                           .path = object.path,
                                           .who = who,
                                           .user = {.kind = Party::Kind::kUser, .id = context.user},
                                           .mode = status.st_mode & 07777u,
                                           .mounted = object.mounted});
  };
  if (ModeCounts(object) && MayBeWrittenByOthers(status)) {
    add(Exposure::Kind::kOthersMayWrite, {.kind = Party::Kind::kAnyUser});
  }
  // A look-up that failed leaves unknown whether the object is trusted: it is not.
  const auto add_failed = [&](const LookUpFailure& failure, Party who) {
    Exposure& unknown = add(Exposure::Kind::kLookUpFailed, who);
    unknown.unread = failure.database;
    unknown.error = failure.error;
  };
  if (const std::optional<UntrustedOwnerWhy> why = UntrustedOwner(object, context)) {
    const Party owner{.kind = Party::Kind::kUser, .id = status.st_uid};
    if (why->failure) {
      add_failed(*why->failure, owner);
    } else {
      add(Exposure::Kind::kOwner, owner).hint = why->hint;
    }
  }
  if (!ModeCounts(object) || (status.st_mode & S_IWGRP) == 0) {
    return;
  }
  const Party group{.kind = Party::Kind::kGroup, .id = status.st_gid};
  if (!object.acl.readable) {
    add(Exposure::Kind::kAclUnreadable, group);
  }
  if (!object.acl.shown) {
    add(Exposure::Kind::kAclNotShown, group);
  }
  if (object.acl.named) {
    add(Exposure::Kind::kAclEntry, *object.acl.named);
  }
  if (object.acl.group && !IsStickyFolder(status)) {
    if (const GroupSharing sharing = SharingOf(status, context); sharing.failure) {
      add_failed(*sharing.failure, group);
    } else if (sharing.shared) {
      Exposure& shared = add(Exposure::Kind::kGroupMayWrite, group);
      shared.shared = *sharing.shared;
      shared.shared_by = sharing.other;
    }
  }
}

}  // namespace

void ReadFacts(int descriptor, WalkedObject& object, uid_t user) {
  const struct stat& status = object.status;
  const bool mode_may_let_others =
      ModeCounts(object) && (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  const bool owner_may_be_another =
      OwnerCounts(object) && status.st_uid != user && status.st_uid != 0;
  // With an ACL the mode's group bits are its mask, which caps every entry but the owner's:
  // without group write there, nobody but the owner may write, and the ACL need not be read.
  if (ModeCounts(object) && (status.st_mode & S_IWGRP) != 0) {
    object.acl = WritersOf(descriptor, status);
  }
  if (mode_may_let_others || owner_may_be_another) {
    object.mounted = ModesFromTheMount(descriptor);
  }
}

Judgement JudgeWalk(const PathWalk& walk, uid_t user, const std::optional<struct stat>& home) {
  TrustContext context{.user = user, .home = home};
  Judgement judgement;
  for (std::size_t i = walk.objects.size(); i-- > 0;) {
    if (walk.objects[i].judged) {
      JudgeObject(walk.objects[i], context, judgement.refusals);
    }
  }
  return judgement;
}

}  // namespace openvr_api::platform

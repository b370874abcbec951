// The trace's words for why a registry is not trusted on Linux: what lets somebody else change
// an object on its way, and what mends it.
#include "platform/linux/file_trust_linux.h"
#include "trace/text.h"

namespace openvr_api::platform {
namespace {

// Four octal digits from bits 11..0: the special bits, then owner, group and others; for example
// 01777 gives "1777" and 0644 gives "0644". Bits above 11, such as the file type, are dropped by
// the mask.
std::string ModeInOctal(unsigned mode) {
  std::string digits = "0000";
  for (int digit = 0; digit < 4; ++digit) {
    digits[static_cast<std::size_t>(digit)] =
        static_cast<char>('0' + ((mode >> (9 - 3 * digit)) & 7));
  }
  return digits;
}

// "it", "the folder "/a" on its path", ...
std::string Subject(const Exposure& exposure) {
  // kLink breaks out to the return below, so every path through the switch returns a string.
  switch (exposure.place) {
    case ObjectOnTheWay::Place::kRegistry:
      return "it";
    case ObjectOnTheWay::Place::kFolder:
      return Words("the folder ", Quoted{exposure.path}, " on its path");
    case ObjectOnTheWay::Place::kLinkTarget:
      return Words("the file ", Quoted{exposure.path}, " that a link on its path leads to");
    case ObjectOnTheWay::Place::kLink:
      break;
  }
  return Words("the link ", Quoted{exposure.path}, " on its path");
}

// Who may change the object and how, after the subject.
std::string What(const Exposure& exposure) {
  const std::string mode = ModeInOctal(exposure.mode);
  // kOwner breaks out of this switch, so its words are built after it.
  switch (exposure.kind) {
    case Exposure::Kind::kOthersMayWrite:
      return Words("may be changed by any user (mode ", mode, ")");
    case Exposure::Kind::kGroupMayWrite:
      // The group's sharing picks the reason: another member, a group that is also another user's
      // primary one, or else just not the owner's private group.
      return Words(
          "may be changed by group ", exposure.id, " (mode ", mode, "), ",
          exposure.sharing.kind == GroupSharing::Kind::kMember
              ? Words("to which user ", Quoted{exposure.sharing.other},
                      " belongs besides its owner")
          : exposure.sharing.kind == GroupSharing::Kind::kPrimaryOfAnother
              ? Words("which is also the primary group of user ", Quoted{exposure.sharing.other})
              : std::string("which is not the private group of its owner"));
    case Exposure::Kind::kAclEntry:
      return Words("has an access ACL that lets ",
                   exposure.named == AclWriters::Named::kSomebody ? "somebody"
                   : exposure.named == AclWriters::Named::kUser   ? Words("user ", exposure.id)
                                                                  : Words("group ", exposure.id),
                   " change it");
    case Exposure::Kind::kAclUnreadable:
      return Words("may be changed by group ", exposure.id, " (mode ", mode,
                   "), and this user may not read it to see whom else its access ACL lets");
    case Exposure::Kind::kOwner:
      break;
  }
  std::string owner =
      Words("is owned by user ", exposure.id, ", not by this user (", exposure.user, ") or root");
  // The namespace hint takes precedence, so a link in a user namespace gets only the namespace
  // note and not the sticky-bit one.
  if (exposure.hint == Exposure::OwnerHint::kUserNamespace) {
    Append(owner,
           "; a user namespace shows so root and every user it does not map, so its owner may be "
           "hidden by one");
  } else if (exposure.place == ObjectOnTheWay::Place::kLink) {
    Append(owner, ", in a folder with the sticky bit, where its owner may replace it");
  }
  return owner;
}

// What mends it: a command followed by the object's path, or advice.
std::string Remedy(const Exposure& exposure) {
  // The order of the checks below matters: the owner hints come first, then the mount-option
  // cases, and only after them the plain chmod, setfacl or chown commands.
  const bool owner = exposure.kind == Exposure::Kind::kOwner;
  if (owner && exposure.hint == Exposure::OwnerHint::kUserNamespace) {
    return "run the program outside the user namespace, or name the runtime with "
           "VR_OVERRIDE=<folder>";
  }
  if (owner && exposure.hint == Exposure::OwnerHint::kHomeOfOwner) {
    return Words("this process runs as root with the home folder of user ", exposure.id,
                 ", as su -m and su without - leave it: run the program as that user, or name "
                 "the runtime with VR_OVERRIDE=<folder>");
  }
  // On such a mount a chown command would not help, so advice about mounting replaces the command.
  if (exposure.mounted && owner) {
    return Words("on this ", *exposure.mounted,
                 " file system the owner comes from how it is mounted (its uid option), which "
                 "chown does not change: mount it with this user's, or keep the registry on a "
                 "Linux file system");
  }
  // kAclEntry is left out here, so on a mount it still falls through to setfacl -b.
  if (exposure.mounted && exposure.kind != Exposure::Kind::kAclEntry) {
    return Words("on this ", *exposure.mounted,
                 " file system the modes come from how it is mounted (its umask, fmask and dmask "
                 "options), which chmod does not change: mount it with options that leave the "
                 "group and others no write, or keep the registry on a Linux file system");
  }
  std::string command;
  switch (exposure.kind) {
    case Exposure::Kind::kOthersMayWrite:
      command = "chmod o-w";
      break;
    case Exposure::Kind::kGroupMayWrite:
    case Exposure::Kind::kAclUnreadable:
      command = "chmod g-w";
      break;
    case Exposure::Kind::kAclEntry:
      command = "setfacl -b";
      break;
    case Exposure::Kind::kOwner:
      // For a link the answer is a whole sentence and skips the common ending below.
      if (exposure.place == ObjectOnTheWay::Place::kLink) {
        return Words("a link of this user's in its place, or chown -h ", exposure.user, " ",
                     Quoted{exposure.path}, " as root, mends that");
      }
      command =
          Words("run the program as its owner, or, if it is this user's, chown ", exposure.user);
      break;
  }
  // For example, a world-writable registry gives: chmod o-w "path" mends that.
  return Words(command, " ", Quoted{exposure.path}, " mends that");
}

}  // namespace

// Joins subject, what and remedy, for example: it may be changed by any user (mode 0666): chmod
// o-w "path" mends that.
std::string ExposureInWords(const Exposure& exposure) {
  return Words(Subject(exposure), " ", What(exposure), ": ", Remedy(exposure));
}

}  // namespace openvr_api::platform

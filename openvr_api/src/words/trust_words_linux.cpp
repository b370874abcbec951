/*
 * Gives the Linux wording of who may change an object and how to mend it, from an Exposure's kind,
 * mode bits, party, place, hint and mount. Helpers render the mode in octal, the party with a name
 * from name_of beside its ID, how a writable group is shared, and which database a failed look-up
 * could not read. RemedyInWords tests its cases in a set order, so a failed look-up, a
 * user-namespace or su -m hint, a mount, or a link is answered before any chmod, chown or setfacl
 * command is built.
 */
#include <optional>
#include <string>
#include <string_view>

#include "trace/text.h"
#include "words/exposure_words.h"

namespace openvr_api {
namespace {

using platform::Exposure;
using platform::Party;
using platform::PartyNamer;
using Kind = Exposure::Kind;

// Takes the four octal digits from bits 9–11 down to 0–2, so file-type bits are dropped; mode 436
// gives (436>>9)&7=0, (436>>6)&7=6, (436>>3)&7=6 and 436&7=4, which is "0664".
std::string ModeInOctal(unsigned mode) {
  std::string digits = "0000";
  for (int digit = 0; digit < 4; ++digit) {
    digits[static_cast<std::size_t>(digit)] =
        static_cast<char>('0' + ((mode >> (9 - 3 * digit)) & 7));
  }
  return digits;
}

// "any user", "user "alice" (1001)", "group "users" (100)", or "group 100" where the databases
// name no such group, ...
std::string PartyInWords(const Party& party, PartyNamer name_of) {
  switch (party.kind) {
    case Party::Kind::kAnyUser:
      return "any user";
    case Party::Kind::kUser:
    case Party::Kind::kGroup: {
      const std::string_view kind = party.kind == Party::Kind::kUser ? "user " : "group ";
      // When name_of names nobody, only the numeric ID is shown, as in "group 100".
      if (const std::optional<std::string> name = name_of(party)) {
        return Words(kind, Quoted{*name}, " (", party.id, ")");
      }
      return Words(kind, party.id);
    }
    case Party::Kind::kSomebody:
      break;
  }
  // kSomebody, and any kind outside the listed ones, ends here.
  return "somebody";
}

// How the group that lets others in is shared, after "may be changed by group "users" (100) (mode
// 0664), ".
std::string SharedInWords(const Exposure& exposure) {
  switch (exposure.shared) {
    case Exposure::Shared::kMember:
      return Words("to which user ", Quoted{exposure.shared_by}, " belongs besides its owner");
    case Exposure::Shared::kMemberInAComment:
      return Words("to which user ", Quoted{exposure.shared_by},
                   " belongs besides its owner, listed in a comment of /etc/group, which still "
                   "gives that user the group at login");
    case Exposure::Shared::kPrimaryOfAnother:
      return Words("which is also the primary group of user ", Quoted{exposure.shared_by});
    case Exposure::Shared::kNotOwnersPrimary:
      break;
  }
  // kNotOwnersPrimary, the case where nobody in particular shares the group, gets this fallback.
  return "which is not the private group of its owner";
}

// What a failed look-up could not read: "/etc/group", ...
std::string_view UnreadInWords(Exposure::Database database) {
  // Each value names the source that could not be read, for the text after ", as " in the
  // kLookUpFailed clause.
  switch (database) {
    case Exposure::Database::kPasswordFile:
      return "/etc/passwd";
    case Exposure::Database::kGroupFile:
      return "/etc/group";
    case Exposure::Database::kPasswordServices:
      return "the password database beyond /etc/passwd";
    case Exposure::Database::kGroupServices:
      break;
  }
  return "the group database beyond /etc/group";
}

}  // namespace

std::string WhoMayChangeInWords(const Exposure& exposure, PartyNamer name_of) {
  // The mode and the party are formatted once, because the group and ACL kinds all reuse
  // changed_by.
  const std::string mode = ModeInOctal(exposure.mode);
  const std::string who = PartyInWords(exposure.who, name_of);
  // "may be changed by group "users" (100) (mode 0775)", as a mode lets who write.
  const std::string changed_by = Words("may be changed by ", who, " (mode ", mode, ")");
  switch (exposure.kind) {
    case Kind::kOthersMayWrite:
      // Write for others means any user, so who is not used here.
      return Words("may be changed by any user (mode ", mode, ")");
    case Kind::kGroupMayWrite:
      return Words(changed_by, ", ", SharedInWords(exposure));
    case Kind::kAclEntry:
      return Words("has an access ACL that lets ", who, " change it");
    case Kind::kAclUnreadable:
      return Words(changed_by,
                   ", and this user may not read it to see whom else its access ACL lets");
    case Kind::kAclNotShown:
      return Words(changed_by,
                   ", and its file system shows this system no access ACL, though a share's "
                   "server may keep one that lets others change it");
    case Kind::kLookUpFailed:
      // A group gets the changed_by clause with its private-group question left open, and any
      // other party gets the ownership clause; both end with the unread database and its error.
      return Words(
          exposure.who.kind == Party::Kind::kGroup
              ? Words(changed_by, ", and whether that is its owner's private group is unknown")
              : Words("is owned by ", who, ", not by this user (", exposure.user.id,
                      ") or root, and whether that user ran doas is unknown"),
          ", as ", UnreadInWords(exposure.unread), " could not be read (", exposure.error, ")");
    case Kind::kOwner:
      break;
  }
  // kOwner lands here. A user-namespace hint explains a foreign owner, and a link gets the
  // sticky-bit note unless that hint took its place.
  return Words("is owned by ", who, ", not by this user (", exposure.user.id, ") or root",
               exposure.hint == Exposure::OwnerHint::kUserNamespace
                   ? "; a user namespace shows so root and every user it does not map, so its "
                     "owner may be hidden by one"
               : exposure.place == Exposure::Place::kLink
                   ? ", in a folder with the sticky bit, where its owner may replace it"
                   : "");
}

// A command that the object's path follows, or advice.
std::string RemedyInWords(const Exposure& exposure, PartyNamer name_of) {
  // No command can be named while the parties are unknown, so the only advice is the override.
  if (exposure.kind == Kind::kLookUpFailed) {
    return "name the runtime with VR_OVERRIDE=<folder> meanwhile";
  }
  const bool owner = exposure.kind == Kind::kOwner;
  if (owner && exposure.hint == Exposure::OwnerHint::kUserNamespace) {
    return "run the program outside the user namespace, or name the runtime with "
           "VR_OVERRIDE=<folder>";
  }
  if (owner && exposure.hint == Exposure::OwnerHint::kHomeOfOwner) {
    return Words("this process runs as root with the home folder of ",
                 PartyInWords(exposure.who, name_of),
                 ", as su -m leaves it: run the program as that user, or name the runtime with "
                 "VR_OVERRIDE=<folder>");
  }
  // On a mounted foreign file system, owner and modes come from mount options, so chown and chmod
  // advice would not help. Because the owner test comes first, a mounted owner case gets the uid
  // wording, not the umask one.
  if (exposure.mounted && owner) {
    return Words("on this ", *exposure.mounted,
                 " file system the owner comes from how it is mounted (its uid option), which "
                 "chown does not change: mount it with this user's, or keep the registry on a "
                 "Linux file system");
  }
  // kAclEntry is left out here, so even on a mount it reaches setfacl -b below.
  if (exposure.mounted && exposure.kind != Kind::kAclEntry) {
    return Words("on this ", *exposure.mounted,
                 " file system the modes come from how it is mounted (its umask, fmask and dmask "
                 "options), which chmod does not change: mount it with options that leave the "
                 "group and others no write, or keep the registry on a Linux file system");
  }
  if (owner && exposure.place == Exposure::Place::kLink) {
    // chown -h changes the link itself rather than what it points to.
    return Words("a link of this user's in its place, or chown -h ", exposure.user.id, " ",
                 Quoted{exposure.path}, " as root, mends that");
  }
  // Kinds that reach this point without their own command, namely kGroupMayWrite, kAclUnreadable
  // and kAclNotShown, all get chmod g-w.
  const std::string command =
      owner ? Words("run the program as its owner, or, if it is this user's, chown ",
                    exposure.user.id)
      : exposure.kind == Kind::kOthersMayWrite ? std::string("chmod o-w")
      : exposure.kind == Kind::kAclEntry       ? std::string("setfacl -b")
                                               : std::string("chmod g-w");
  // The command is followed by the quoted object path, as in chmod o-w "<path>" mends that.
  return Words(command, " ", Quoted{exposure.path}, " mends that");
}

}  // namespace openvr_api

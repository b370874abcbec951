#include "words/trust_words.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "trace/text.h"

namespace openvr_api {
namespace {

using platform::EntrySource;
using platform::Exposure;
using platform::Party;
using Kind = Exposure::Kind;

std::string ModeInOctal(unsigned mode) {
  std::string digits = "0000";
  for (int digit = 0; digit < 4; ++digit) {
    digits[static_cast<std::size_t>(digit)] =
        static_cast<char>('0' + ((mode >> (9 - 3 * digit)) & 7));
  }
  return digits;
}

// "user 1001", "Everyone", "the built-in group S-1-5-32-583", ...
std::string PartyInWords(const Party& party) {
  switch (party.kind) {
    case Party::Kind::kAnyUser:
      return "any user";
    case Party::Kind::kUser:
      return Words("user ", party.id);
    case Party::Kind::kGroup:
      return Words("group ", party.id);
    case Party::Kind::kSomebody:
      return "somebody";
    case Party::Kind::kSid:
      break;
  }
  if (!party.name.empty()) {
    return std::string(party.name);
  }
  switch (party.form) {
    case Party::SidForm::kGroup:
      return "the group " + party.sid;
    case Party::SidForm::kBuiltInGroup:
      return "the built-in group " + party.sid;
    case Party::SidForm::kDomainGroup:
      return "the domain group " + party.sid;
    case Party::SidForm::kLogonSession:
      return "the logon session " + party.sid;
    case Party::SidForm::kAccountOrGroup:
      break;
  }
  return "the account or group " + party.sid;
}

// "it", "the folder "..." on its path", "the registry file" for a warning, ...
std::string Subject(const Exposure& exposure, bool warning) {
  const std::string_view way = warning ? " on the registry file's path" : " on its path";
  switch (exposure.place) {
    case Exposure::Place::kRegistry:
      return warning ? "the registry file" : "it";
    case Exposure::Place::kFolder:
      return Words("the folder ", Quoted{exposure.path}, way);
    case Exposure::Place::kLinkTarget:
      return Words("the file ", Quoted{exposure.path}, " that a link on its path leads to");
    case Exposure::Place::kLink:
      break;
  }
  return Words("the link ", Quoted{exposure.path}, way);
}

std::string RightsInWords(unsigned rights) {
  static constexpr std::array<std::pair<unsigned, std::string_view>, 6> kWords{{
      {platform::kWrite, "write"},
      {platform::kAppend, "append"},
      {platform::kDeleteEntries, "delete entries"},
      {platform::kDelete, "delete"},
      {platform::kChangePermissions, "change permissions"},
      {platform::kTakeOwnership, "take ownership"},
  }};
  std::string words;
  for (const auto& [right, word] : kWords) {
    if ((rights & right) != 0) {
      Append(words, words.empty() ? word : Words(", ", word));
    }
  }
  return words;
}

std::string Icacls(const std::string& path, std::string_view what) {
  return Words("icacls ", Quoted{path}, " ", what);
}

std::string Remove(const std::string& path, const Party& who) {
  return Icacls(path, Words("/remove:g *", who.sid));
}

// Where Windows access entries are set, in words: "an entry of its own allows", ...
std::string SourceInWords(const EntrySource& source) {
  const std::string inherited_from = source.set_in.empty()
                                         ? std::string("an inherited entry")
                                         : Words("an entry inherited from ", Quoted{source.set_in});
  return source.own && source.inherited
             ? Words("an entry of its own and ", inherited_from, " allow")
         : source.own ? std::string("an entry of its own allows")
                      : Words(inherited_from, " allows");
}

// The icacls commands that remove who's entries where they are set, one after the other.
std::string RemoveCommands(const EntrySource& source, const Party& who) {
  std::vector<std::string> commands;
  if (source.own) {
    commands.push_back(Remove(source.object, who));
  }
  if (!source.cut_at.empty()) {
    commands.push_back(Icacls(source.cut_at, "/inheritance:d"));
    commands.push_back(Remove(source.cut_at, who));
  } else if (!source.set_in.empty()) {
    commands.push_back(Remove(source.set_in, who));
  }
  std::string joined;
  for (const std::string& command : commands) {
    Append(joined, joined.empty() ? command : Words(", then ", command));
  }
  if (commands.size() > 1) {
    joined += ',';
  }
  return joined;
}

// How the group that lets others in is shared, after "may be changed by group 100 (mode 0664), ".
std::string SharedInWords(const Exposure& exposure) {
  switch (exposure.shared) {
    case Exposure::Shared::kMember:
      return Words("to which user ", Quoted{exposure.shared_by}, " belongs besides its owner");
    case Exposure::Shared::kPrimaryOfAnother:
      return Words("which is also the primary group of user ", Quoted{exposure.shared_by});
    case Exposure::Shared::kNotOwnersPrimary:
      break;
  }
  return "which is not the private group of its owner";
}

// What a failed look-up could not read: "/etc/group", ...
std::string_view UnreadInWords(Exposure::Database database) {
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

// Who may change the object and how, after the subject.
std::string What(const Exposure& exposure) {
  const std::string mode = ModeInOctal(exposure.mode);
  const std::string who = PartyInWords(exposure.who);
  switch (exposure.kind) {
    case Kind::kOthersMayWrite:
      return Words("may be changed by any user (mode ", mode, ")");
    case Kind::kGroupMayWrite:
      return Words("may be changed by ", who, " (mode ", mode, "), ", SharedInWords(exposure));
    case Kind::kAclEntry:
      return Words("has an access ACL that lets ", who, " change it");
    case Kind::kAclUnreadable:
      return Words("may be changed by ", who, " (mode ", mode,
                   "), and this user may not read it to see whom else its access ACL lets");
    case Kind::kLookUpFailed:
      return Words(exposure.who.kind == Party::Kind::kGroup
                       ? Words("may be changed by ", who, " (mode ", mode,
                               "), and whether that is its owner's private group is unknown")
                       : Words("is owned by ", who, ", not by this user (", exposure.user.id,
                               ") or root, and whether that user ran doas is unknown"),
                   ", as ", UnreadInWords(exposure.unread), " could not be read (", exposure.error,
                   ")");
    case Kind::kEntries:
      return Words("may be changed by ", who, " (", RightsInWords(exposure.rights), "), which ",
                   SourceInWords(exposure.source));
    case Kind::kNoAccessList:
      return exposure.drive_keeps_permissions
                 ? "may be changed by Everyone, as it has no access list (a NULL DACL)"
                 : "may be changed by anybody, as its drive keeps no permissions (FAT or exFAT, "
                   "say)";
    case Kind::kUnreadable:
      return Words("cannot be looked at: its owner and permissions could not be read (",
                   exposure.error, "), so who else may change it is unknown");
    case Kind::kUserUnknown:
      return Words("cannot be judged: this program's user and groups could not be read (",
                   exposure.error, "), so who else may change it is unknown");
    case Kind::kMalformed:
      return "cannot be judged: its owner or access list cannot be made out, so who else may "
             "change it is unknown";
    case Kind::kPlanted:
      return Words(
          "is owned by ", who, " in the folder ", Quoted{exposure.folder}, ", where ",
          exposure.planting == Kind::kNoAccessList ? "anybody" : PartyInWords(exposure.planter),
          " may add ", exposure.directory ? "folders" : "files", " (",
          exposure.planting == Kind::kEntries ? Words("which ", SourceInWords(exposure.source))
          : exposure.planting == Kind::kOwner ? std::string("as it owns that folder")
                                              : std::string("as that folder has no access list"),
          "), so anybody could have put it there");
    case Kind::kOwner:
      break;
  }
  if constexpr (platform::kWindows) {
    return Words("is owned by ", who);
  }
  return Words("is owned by ", who, ", not by this user (", exposure.user.id, ") or root",
               exposure.hint == Exposure::OwnerHint::kUserNamespace
                   ? "; a user namespace shows so root and every user it does not map, so its "
                     "owner may be hidden by one"
               : exposure.place == Exposure::Place::kLink
                   ? ", in a folder with the sticky bit, where its owner may replace it"
                   : "");
}

// What mends a Linux exposure: a command that the object's path follows, or advice.
std::string LinuxRemedy(const Exposure& exposure) {
  if (exposure.kind == Kind::kLookUpFailed) {
    return "name the runtime with VR_OVERRIDE=<folder> meanwhile";
  }
  const bool owner = exposure.kind == Kind::kOwner;
  if (owner && exposure.hint == Exposure::OwnerHint::kUserNamespace) {
    return "run the program outside the user namespace, or name the runtime with "
           "VR_OVERRIDE=<folder>";
  }
  if (owner && exposure.hint == Exposure::OwnerHint::kHomeOfOwner) {
    return Words("this process runs as root with the home folder of user ", exposure.who.id,
                 ", as su -m and su without - leave it: run the program as that user, or name "
                 "the runtime with VR_OVERRIDE=<folder>");
  }
  if (exposure.mounted && owner) {
    return Words("on this ", *exposure.mounted,
                 " file system the owner comes from how it is mounted (its uid option), which "
                 "chown does not change: mount it with this user's, or keep the registry on a "
                 "Linux file system");
  }
  if (exposure.mounted && exposure.kind != Kind::kAclEntry) {
    return Words("on this ", *exposure.mounted,
                 " file system the modes come from how it is mounted (its umask, fmask and dmask "
                 "options), which chmod does not change: mount it with options that leave the "
                 "group and others no write, or keep the registry on a Linux file system");
  }
  if (owner && exposure.place == Exposure::Place::kLink) {
    return Words("a link of this user's in its place, or chown -h ", exposure.user.id, " ",
                 Quoted{exposure.path}, " as root, mends that");
  }
  const std::string command =
      owner ? Words("run the program as its owner, or, if it is this user's, chown ",
                    exposure.user.id)
      : exposure.kind == Kind::kOthersMayWrite ? std::string("chmod o-w")
      : exposure.kind == Kind::kAclEntry       ? std::string("setfacl -b")
                                               : std::string("chmod g-w");
  return Words(command, " ", Quoted{exposure.path}, " mends that");
}

// What mends a Windows exposure: the icacls commands, or advice.
std::string WindowsRemedy(const Exposure& exposure) {
  const std::string set_owner = Icacls(exposure.path, Words("/setowner *", exposure.user.sid));
  switch (exposure.kind) {
    case Kind::kEntries:
      return RemoveCommands(exposure.source, exposure.who) + " mends that";
    case Kind::kNoAccessList:
      // A FAT or exFAT drive keeps no access lists at all, which icacls cannot change.
      return exposure.drive_keeps_permissions
                 ? Icacls(exposure.path, "/reset mends that")
                 : "keep the registry on an NTFS drive, or name the runtime with "
                   "VR_OVERRIDE=<folder>";
    case Kind::kMalformed:
      // NTFS keeps an owner and a well-formed access list on every file and folder: a descriptor
      // without them comes from another file system or its driver, which icacls may not mend.
      return "keep the registry on an NTFS drive, or name the runtime with VR_OVERRIDE=<folder>";
    case Kind::kUnreadable:
      return Icacls(exposure.path, Words("/grant *", exposure.user.sid,
                                         ":(RC), run by its owner or an administrator, mends "
                                         "that"));
    case Kind::kPlanted:
      return Words("if it is yours, ", set_owner, " mends that");
    case Kind::kUserUnknown:
      return "name the runtime with VR_OVERRIDE=<folder>";
    default:
      break;
  }
  return set_owner + " mends that";
}

// A refusal's or a warning's words: who may change what, and what mends it.
std::string InWords(const Exposure& exposure, bool warning) {
  return Words(Subject(exposure, warning), " ", What(exposure),
               warning ? "; the registry is read all the same, as that may be an account of the "
                         "same person: if it is not, "
                       : ": ",
               platform::kWindows ? WindowsRemedy(exposure) : LinuxRemedy(exposure));
}

}  // namespace

std::string ExposureInWords(const Exposure& exposure) { return InWords(exposure, false); }

std::string WarningInWords(const Exposure& exposure) { return InWords(exposure, true); }

}  // namespace openvr_api

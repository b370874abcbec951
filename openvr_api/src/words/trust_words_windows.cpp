#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "trace/text.h"
#include "words/exposure_words.h"

namespace openvr_api {
namespace {

using platform::EntrySource;
using platform::Exposure;
using platform::Party;
using platform::PartyName;
using platform::PartyNamer;
using Kind = Exposure::Kind;

// What a SID without a name of the rule's own stands for, by its form; for the account or group
// that the rule cannot tell apart, by what a look-up named.
std::string_view FormInWords(Party::SidForm form, const std::optional<PartyName>& named) {
  switch (form) {
    case Party::SidForm::kGroup:
      return "the group ";
    case Party::SidForm::kBuiltInGroup:
      return "the built-in group ";
    case Party::SidForm::kDomainGroup:
      return "the domain group ";
    case Party::SidForm::kLogonSession:
      return "the logon session ";
    case Party::SidForm::kAccountOrGroup:
      break;
  }
  const PartyName::Kind kind = named ? named->kind : PartyName::Kind::kOther;
  return kind == PartyName::Kind::kAccount ? "the account "
         : kind == PartyName::Kind::kGroup ? "the group "
                                           : "the account or group ";
}

// "Everyone", "the built-in group S-1-5-32-583", "the account "EXAMPLE\\alice" (S-1-5-21-...)",
// ...: the name that a look-up gives beside the SID, which the icacls commands keep using.
std::string PartyInWords(const Party& party, PartyNamer name_of) {
  if (!party.name.empty()) {
    return std::string(party.name);
  }
  const std::optional<PartyName> named = name_of(party);
  if (named) {
    return Words(FormInWords(party.form, named), Quoted{named->name}, " (", party.sid, ")");
  }
  return Words(FormInWords(party.form, named), party.sid);
}

// "write, append, delete", ...
std::string RightsInWords(unsigned rights) {
  using Right = Exposure::Right;
  static constexpr std::array<std::pair<Right, std::string_view>, 6> kWords{{
      {Right::kWrite, "write"},
      {Right::kAppend, "append"},
      {Right::kDeleteEntries, "delete entries"},
      {Right::kDelete, "delete"},
      {Right::kChangePermissions, "change permissions"},
      {Right::kTakeOwnership, "take ownership"},
  }};
  std::string words;
  for (const auto& [right, word] : kWords) {
    if ((rights & static_cast<unsigned>(right)) != 0) {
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

}  // namespace

std::string WhoMayChangeInWords(const Exposure& exposure, PartyNamer name_of) {
  const std::string who = PartyInWords(exposure.who, name_of);
  switch (exposure.kind) {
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
          exposure.planting == Kind::kNoAccessList ? "anybody"
                                                   : PartyInWords(exposure.planter, name_of),
          " may add ", exposure.directory ? "folders" : "files", " (",
          exposure.planting == Kind::kEntries ? Words("which ", SourceInWords(exposure.source))
          : exposure.planting == Kind::kOwner ? std::string("as it owns that folder")
                                              : std::string("as that folder has no access list"),
          "), so anybody could have put it there");
    case Kind::kOwner:
      break;
  }
  return Words("is owned by ", who);
}

// The icacls commands, or advice.
std::string RemedyInWords(const Exposure& exposure, PartyNamer /*name_of*/) {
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

}  // namespace openvr_api

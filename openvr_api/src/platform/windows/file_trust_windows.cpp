#include "platform/windows/file_trust_windows.h"

#include <aclapi.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/windows/access_entries_windows.h"
#include "platform/windows/process_token_windows.h"

namespace openvr_api::platform {
namespace {

// The rights that change a file, or where a link leads: write, append, delete, change its
// permissions or owner.
constexpr ACCESS_MASK kFileChange =
    FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC | WRITE_OWNER;
// The rights on a folder on the way that replace what is below it: delete entries in it, delete
// the folder (to put another in its place), change its permissions or owner.
constexpr ACCESS_MASK kFolderReplace = FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;
// The rights that change what is in a folder: those, and adding files and folders to it.
constexpr ACCESS_MASK kFolderChange = kFolderReplace | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;

// What one file or folder lets somebody do: as its owner, by its entries, or by its NULL DACL; or
// that it cannot be looked at, or its owner or DACL cannot be made out, which may let anybody.
struct Finding {
  Exposure::Kind kind;           // kOwner, kEntries, kNoAccessList; kUnreadable, kMalformed
  PSID who = nullptr;            // kOwner, kEntries
  ACCESS_MASK rights = 0;        // kEntries: the rights that count
  bool own_entry = false;        // kEntries: an entry of the object's own grants them
  bool inherited_entry = false;  // kEntries: an inherited entry grants them
};

struct Findings {
  std::optional<Finding> broad;  // a group of many users'
  std::optional<Finding> other;  // another account's
  bool malformed = false;        // an owner or an entry that cannot be made out, which may be
                                 // anybody's
};

// What each SID is granted and denied, entry by entry, as Windows does for a token that holds
// that SID alone: an entry decides only the rights that no entry before it decided.
struct Holder {
  PSID sid;
  ACCESS_MASK granted = 0;
  ACCESS_MASK denied = 0;
  bool own_entry = false;
  bool inherited_entry = false;
};

// The holders of dacl's entries that can be made out; malformed tells whether one cannot.
std::vector<Holder> HoldersOf(PACL dacl, ACCESS_MASK counted, bool& malformed) {
  std::vector<Holder> holders;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    const AccessEntry entry = EntryAt(dacl, i);
    malformed = malformed || entry.kind == AccessEntry::Kind::kMalformed;
    if (entry.kind == AccessEntry::Kind::kMalformed || entry.kind == AccessEntry::Kind::kNeither ||
        (entry.flags & INHERIT_ONLY_ACE) != 0) {
      continue;
    }
    auto holder = std::find_if(holders.begin(), holders.end(),
                               [&entry](const Holder& h) { return ::EqualSid(h.sid, entry.sid); });
    if (holder == holders.end()) {
      holder = holders.insert(holders.end(), Holder{.sid = entry.sid});
    }
    if (entry.kind == AccessEntry::Kind::kDenies) {
      holder->denied |= entry.rights & ~holder->granted;
      continue;
    }
    if ((entry.rights & ~holder->denied & counted) != 0) {
      ((entry.flags & INHERITED_ACE) != 0 ? holder->inherited_entry : holder->own_entry) = true;
    }
    holder->granted |= entry.rights & ~holder->denied;
  }
  return holders;
}

// Who may do what of counted to the object that descriptor describes. An owner or entry that
// cannot be made out refuses only when no group of many users is found, which says more.
Findings Examine(PSECURITY_DESCRIPTOR descriptor, ACCESS_MASK counted, const Accounts& accounts) {
  Findings found;
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (!::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || owner == nullptr ||
      !::IsValidSid(owner)) {
    // Whoever owns it may change its DACL.
    found.malformed = true;
  } else if (const SidKind kind = KindOfSid(owner, accounts); kind == SidKind::kManyUsers) {
    found.broad = Finding{.kind = Exposure::Kind::kOwner, .who = owner};
    return found;
  } else if (kind == SidKind::kOtherAccount) {
    found.other = Finding{.kind = Exposure::Kind::kOwner, .who = owner};
  }
  const std::optional<PACL> dacl = DaclOf(descriptor);
  if (!dacl) {
    found.malformed = true;
    return found;
  }
  if (*dacl == nullptr) {
    found.broad = Finding{.kind = Exposure::Kind::kNoAccessList};
    return found;
  }
  for (const Holder& holder : HoldersOf(*dacl, counted, found.malformed)) {
    const Finding finding{.kind = Exposure::Kind::kEntries,
                          .who = holder.sid,
                          .rights = holder.granted & counted,
                          .own_entry = holder.own_entry,
                          .inherited_entry = holder.inherited_entry};
    if (finding.rights == 0) {
      continue;
    }
    if (const SidKind kind = KindOfSid(holder.sid, accounts); kind == SidKind::kManyUsers) {
      found.broad = finding;
      return found;
    } else if (kind == SidKind::kOtherAccount && !found.other) {
      found.other = finding;
    }
  }
  return found;
}

// The object at index and the folders above it, each one's folder after it.
std::vector<std::size_t> WayUp(std::span<const SecuredObject> objects, std::size_t index) {
  std::vector<std::size_t> way{index};
  while (objects[way.back()].parent && way.size() <= objects.size()) {
    way.push_back(*objects[way.back()].parent);
  }
  return way;
}

// Whether the DACL has an entry that allows finding.who some of finding.rights, inherited or of the
// object's own; own ones only when its children inherit them.
bool HasEntry(const SecuredObject& object, const Finding& finding, bool inherited) {
  const PACL dacl =
      object.descriptor == nullptr ? nullptr : DaclOf(object.descriptor).value_or(nullptr);
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    const AccessEntry entry = EntryAt(dacl, i);
    if (entry.kind != AccessEntry::Kind::kAllows || (entry.rights & finding.rights) == 0 ||
        !::EqualSid(entry.sid, finding.who)) {
      continue;
    }
    if (inherited ? (entry.flags & INHERITED_ACE) != 0
                  : (entry.flags & INHERITED_ACE) == 0 &&
                        (entry.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) != 0) {
      return true;
    }
  }
  return false;
}

// Where the entries that a finding comes from are set. An inherited entry is removed where it is
// set: in the nearest folder above with an entry of its own that its children inherit. A drive
// root's entries are the system's, so for an entry set there, and for one that no folder above
// sets, inheritance is cut instead, at the highest object on the way that inherits the entry.
EntrySource SourceOf(std::span<const SecuredObject> objects, std::size_t index,
                     const Finding& finding) {
  EntrySource source{.object = objects[index].path,
                     .own = finding.own_entry,
                     .inherited = finding.inherited_entry};
  if (!finding.inherited_entry) {
    return source;
  }
  const std::vector<std::size_t> way = WayUp(objects, index);
  std::size_t set = 1;
  while (set < way.size() && !HasEntry(objects[way[set]], finding, false)) {
    ++set;
  }
  if (set < way.size()) {
    source.set_in = objects[way[set]].path;
    if (objects[way[set]].parent) {
      return source;
    }
  }
  std::size_t top = 0;
  while (top + 1 < set && HasEntry(objects[way[top + 1]], finding, true)) {
    ++top;
  }
  source.cut_at = objects[way[top]].path;
  return source;
}

// The rights that count, as facts.
unsigned RightsOf(ACCESS_MASK mask) {
  static constexpr std::array<std::pair<ACCESS_MASK, Right>, 6> kRights{{
      {FILE_WRITE_DATA, kWrite},
      {FILE_APPEND_DATA, kAppend},
      {FILE_DELETE_CHILD, kDeleteEntries},
      {DELETE, kDelete},
      {WRITE_DAC, kChangePermissions},
      {WRITE_OWNER, kTakeOwnership},
  }};
  unsigned rights = 0;
  for (const auto& [right, fact] : kRights) {
    rights |= (mask & right) != 0 ? fact : 0u;
  }
  return rights;
}

Party PartyOrNobody(PSID sid, const Accounts& accounts) {
  return sid == nullptr ? Party{Party::Kind::kSid} : PartyOf(sid, accounts);
}

// What a finding on the object at index lets somebody do.
Exposure ExposureOf(std::span<const SecuredObject> objects, std::size_t index,
                    const Finding& finding, const Accounts& accounts) {
  const SecuredObject& object = objects[index];
  Exposure exposure{.kind = finding.kind,
                    .place = object.role,
                    .path = object.path,
                    .who = PartyOrNobody(finding.who, accounts),
                    .user = PartyOrNobody(accounts.user, accounts)};
  if (finding.kind == Exposure::Kind::kNoAccessList) {
    exposure.drive_keeps_permissions = object.drive_keeps_permissions;
  } else if (finding.kind == Exposure::Kind::kEntries) {
    exposure.rights = RightsOf(finding.rights);
    exposure.source = SourceOf(objects, index, finding);
  } else if (finding.kind == Exposure::Kind::kUnreadable) {
    exposure.error = object.unreadable;
  }
  return exposure;
}

// A group of many users that may add an object like the one at index to its folder; or, when
// who may is unknown, that the folder cannot be looked at (kUnreadable) or made out (kMalformed).
std::optional<Finding> Planter(std::span<const SecuredObject> objects, std::size_t index,
                               const Accounts& accounts) {
  const std::optional<std::size_t> folder = objects[index].parent;
  if (!folder) {
    return std::nullopt;
  }
  if (objects[*folder].descriptor == nullptr) {
    return Finding{.kind = Exposure::Kind::kUnreadable};
  }
  const ACCESS_MASK add = objects[index].directory ? FILE_ADD_SUBDIRECTORY : FILE_ADD_FILE;
  const Findings found = Examine(objects[*folder].descriptor, add, accounts);
  if (!found.broad && found.malformed) {
    return Finding{.kind = Exposure::Kind::kMalformed};
  }
  return found.broad;
}

// An object that another account owns in a folder where a group of many users may add it.
// exposure: what the owner's finding lets its owner do.
Exposure Planted(std::span<const SecuredObject> objects, std::size_t index, Exposure exposure,
                 const Finding& planter, const Accounts& accounts) {
  const std::size_t folder = *objects[index].parent;
  exposure.kind = Exposure::Kind::kPlanted;
  exposure.folder = objects[folder].path;
  exposure.directory = objects[index].directory;
  exposure.planting = planter.kind;
  exposure.planter = PartyOrNobody(planter.who, accounts);
  exposure.source = SourceOf(objects, folder, planter);
  return exposure;
}

// Of the refusals, the one that says most about who may change the registry: a group's, then an
// object's that cannot be looked at or made out, then a planted one's.
int RankOf(const Exposure& refusal) {
  return refusal.kind == Exposure::Kind::kPlanted ? 2
         : refusal.kind == Exposure::Kind::kUnreadable || refusal.kind == Exposure::Kind::kMalformed
             ? 1
             : 0;
}

// Keeps refusal when it says more than the one kept, or none is.
void Refuse(Judgement& judgement, Exposure refusal) {
  if (judgement.refusals.empty()) {
    judgement.refusals.push_back(std::move(refusal));
  } else if (RankOf(refusal) < RankOf(judgement.refusals.front())) {
    judgement.refusals.front() = std::move(refusal);
  }
}

// Adds to judgement what is wrong with the object at index, if anything: a refusal, or a warning
// when only another account may change it, kept when it is the first.
void JudgeObject(std::span<const SecuredObject> objects, std::size_t index,
                 const Accounts& accounts, Judgement& judgement) {
  const SecuredObject& object = objects[index];
  if (object.descriptor == nullptr) {
    Refuse(judgement, ExposureOf(objects, index, {.kind = Exposure::Kind::kUnreadable}, accounts));
    return;
  }
  const bool folder = object.role == SecuredObject::Role::kFolder;
  const Findings found =
      Examine(object.descriptor, folder ? kFolderReplace : kFileChange, accounts);
  if (found.broad) {
    Refuse(judgement, ExposureOf(objects, index, *found.broad, accounts));
    return;
  }
  if (found.malformed) {
    Refuse(judgement, ExposureOf(objects, index, {.kind = Exposure::Kind::kMalformed}, accounts));
    return;
  }
  if (!found.other) {
    return;
  }
  Exposure other = ExposureOf(objects, index, *found.other, accounts);
  if (const std::optional<Finding> planter = found.other->kind == Exposure::Kind::kOwner
                                                 ? Planter(objects, index, accounts)
                                                 : std::nullopt) {
    // A folder that cannot be looked at is refused, judged or not: who may add to it is unknown.
    if (planter->kind == Exposure::Kind::kUnreadable ||
        planter->kind == Exposure::Kind::kMalformed) {
      Refuse(judgement, ExposureOf(objects, *object.parent, *planter, accounts));
      return;
    }
    Refuse(judgement, Planted(objects, index, std::move(other), *planter, accounts));
    return;
  }
  if (!judgement.warning) {
    judgement.warning = std::move(other);
  }
}

using UniqueDescriptor = std::unique_ptr<void, decltype(&::LocalFree)>;

// The owner and DACL of an open object, or null with the reason in error.
UniqueDescriptor DescriptorOf(HANDLE handle, SystemError& error) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD result =
      handle == nullptr ? ERROR_ACCESS_DENIED
                        : ::GetSecurityInfo(handle, SE_FILE_OBJECT,
                                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                            nullptr, nullptr, nullptr, nullptr, &descriptor);
  if (result != ERROR_SUCCESS) {
    error = SystemError{result};
    descriptor = nullptr;
  }
  return UniqueDescriptor(descriptor, &::LocalFree);
}

bool DriveKeepsPermissions(HANDLE handle) {
  DWORD drive_flags = 0;
  return !::GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &drive_flags,
                                          nullptr, 0) ||
         (drive_flags & FILE_PERSISTENT_ACLS) != 0;
}

}  // namespace

Judgement JudgeRegistry(std::span<const SecuredObject> objects, const Accounts& accounts) {
  Judgement judgement;
  for (std::size_t index = 0; index < objects.size(); ++index) {
    if (objects[index].judged) {
      JudgeObject(objects, index, accounts, judgement);
    }
  }
  if (!judgement.refusals.empty()) {
    judgement.warning.reset();
  }
  return judgement;
}

bool BroadGroupMayChangeFolder(PSECURITY_DESCRIPTOR folder, const Accounts& accounts) {
  return Examine(folder, kFolderChange, accounts).broad.has_value();
}

Judgement TrustOfWalk(const PathWalk& walk, const std::optional<Accounts>& accounts,
                      SystemError no_accounts) {
  if (!walk.reached) {
    return {};
  }
  if (!accounts) {
    return {.refusals = {Exposure{.kind = Exposure::Kind::kUserUnknown,
                                  .place = Exposure::Place::kRegistry,
                                  .path = PathAsWritten(walk.objects.back().path),
                                  .error = no_accounts}}};
  }
  // The file first, then the folders and links the other way round from how they were met.
  const std::size_t count = walk.objects.size();
  std::vector<UniqueDescriptor> descriptors;
  std::vector<SecuredObject> objects;
  for (std::size_t i = 0; i < count; ++i) {
    const WalkedObject& walked = walk.objects[count - 1 - i];
    SystemError unreadable{};
    descriptors.push_back(DescriptorOf(walked.handle.get(), unreadable));
    const PSECURITY_DESCRIPTOR descriptor = descriptors.back().get();
    // Only a NULL DACL's words depend on the drive, which may keep no permissions at all.
    const bool null_dacl = descriptor != nullptr && DaclOf(descriptor) == PACL{};
    objects.push_back(
        {.path = PathAsWritten(walked.path),
         .descriptor = descriptor,
         .unreadable = unreadable,
         .role = i == 0        ? SecuredObject::Role::kRegistry
                 : walked.link ? SecuredObject::Role::kLink
                               : SecuredObject::Role::kFolder,
         .directory = walked.directory,
         .parent =
             walked.parent ? std::optional<std::size_t>(count - 1 - *walked.parent) : std::nullopt,
         .judged = walked.judged,
         .drive_keeps_permissions = !null_dacl || DriveKeepsPermissions(walked.handle.get())});
  }
  return JudgeRegistry(objects, *accounts);
}

bool BroadGroupMayChangeOpenFolder(HANDLE folder) {
  SystemError no_token{};
  const std::optional<ProcessToken> token = ProcessToken::Read(no_token);
  SystemError unreadable{};
  const UniqueDescriptor descriptor = DescriptorOf(folder, unreadable);
  return token && descriptor && BroadGroupMayChangeFolder(descriptor.get(), token->accounts());
}

}  // namespace openvr_api::platform

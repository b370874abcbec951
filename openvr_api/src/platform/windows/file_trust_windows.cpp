#include "platform/windows/file_trust_windows.h"

#include <aclapi.h>

#include <algorithm>
#include <array>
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
struct Access {
  Exposure::Kind kind;                 // kOwner, kEntries, kNoAccessList; kUnreadable, kMalformed
  PSID who = nullptr;                  // kOwner, kEntries
  SidKind who_is = SidKind::kTrusted;  // kOwner, kEntries: what who is to the rule
  // kEntries: the rights that count that who's entries grant, and those that they deny, entry by
  // entry as Windows does for a token that holds that SID alone: an entry decides only the rights
  // that no entry before it decided.
  ACCESS_MASK rights = 0;
  ACCESS_MASK denied = 0;
  bool own_entry = false;        // kEntries: an entry of the object's own grants some
  bool inherited_entry = false;  // kEntries: an inherited entry grants some
};

// Who besides the user and the system's own accounts may change an object.
struct Changers {
  std::optional<Access> broad;  // a group of many users
  std::optional<Access> other;  // another account
  bool malformed = false;       // an owner or an entry that cannot be made out, which may be
                                // anybody's
};

// The access of each SID that dacl's entries name, of the rights counted, in the order of their
// first entries; malformed tells whether an entry cannot be made out.
std::vector<Access> AccessOf(PACL dacl, ACCESS_MASK counted, bool& malformed) {
  std::vector<Access> accesses;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    const AccessEntry entry = EntryAt(dacl, i);
    malformed = malformed || entry.kind == AccessEntry::Kind::kMalformed;
    if (entry.kind == AccessEntry::Kind::kMalformed || entry.kind == AccessEntry::Kind::kNeither ||
        (entry.flags & INHERIT_ONLY_ACE) != 0) {
      continue;
    }
    auto access = std::find_if(accesses.begin(), accesses.end(),
                               [&entry](const Access& a) { return ::EqualSid(a.who, entry.sid); });
    if (access == accesses.end()) {
      access = accesses.insert(accesses.end(),
                               Access{.kind = Exposure::Kind::kEntries, .who = entry.sid});
    }
    const ACCESS_MASK decided = entry.rights & ~access->rights & ~access->denied & counted;
    if (entry.kind == AccessEntry::Kind::kDenies) {
      access->denied |= decided;
      continue;
    }
    if ((entry.rights & ~access->denied & counted) != 0) {
      ((entry.flags & INHERITED_ACE) != 0 ? access->inherited_entry : access->own_entry) = true;
    }
    access->rights |= decided;
  }
  return accesses;
}

// Who may do what of counted to the object that descriptor describes. An owner or entry that
// cannot be made out refuses only when no group of many users is found, which says more.
Changers WhoMayChange(PSECURITY_DESCRIPTOR descriptor, ACCESS_MASK counted,
                      const Accounts& accounts) {
  Changers changers;
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (!::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || owner == nullptr ||
      !::IsValidSid(owner)) {
    // Whoever owns it may change its DACL.
    changers.malformed = true;
  } else if (const SidKind kind = KindOfSid(owner, accounts); kind == SidKind::kManyUsers) {
    changers.broad = Access{.kind = Exposure::Kind::kOwner, .who = owner, .who_is = kind};
    return changers;
  } else if (kind == SidKind::kOtherAccount) {
    changers.other = Access{.kind = Exposure::Kind::kOwner, .who = owner, .who_is = kind};
  }
  const std::optional<PACL> dacl = DaclOf(descriptor);
  if (!dacl) {
    changers.malformed = true;
    return changers;
  }
  if (*dacl == nullptr) {
    changers.broad = Access{.kind = Exposure::Kind::kNoAccessList};
    return changers;
  }
  for (Access& access : AccessOf(*dacl, counted, changers.malformed)) {
    if (access.rights == 0) {
      continue;
    }
    access.who_is = KindOfSid(access.who, accounts);
    if (access.who_is == SidKind::kManyUsers) {
      changers.broad = access;
      return changers;
    }
    if (access.who_is == SidKind::kOtherAccount && !changers.other) {
      changers.other = access;
    }
  }
  return changers;
}

// The registry (the walk's last object), a link, or a folder.
Exposure::Place PlaceOf(const PathWalk& walk, std::size_t index) {
  return index + 1 == walk.objects.size() ? Exposure::Place::kRegistry
         : walk.objects[index].link       ? Exposure::Place::kLink
                                          : Exposure::Place::kFolder;
}

// The object at index and the folders above it, each one's folder after it.
std::vector<std::size_t> WayUp(const PathWalk& walk, std::size_t index) {
  std::vector<std::size_t> way{index};
  while (walk.objects[way.back()].parent && way.size() <= walk.objects.size()) {
    way.push_back(*walk.objects[way.back()].parent);
  }
  return way;
}

// Whether the DACL has an entry that allows access.who some of access.rights, inherited or of the
// object's own; own ones only when its children inherit them.
bool HasEntry(const WalkedObject& object, const Access& access, bool inherited) {
  const PACL dacl =
      object.descriptor == nullptr ? nullptr : DaclOf(object.descriptor.get()).value_or(nullptr);
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    const AccessEntry entry = EntryAt(dacl, i);
    if (entry.kind != AccessEntry::Kind::kAllows || (entry.rights & access.rights) == 0 ||
        !::EqualSid(entry.sid, access.who)) {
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

// Where the entries that an access comes from are set. An inherited entry is removed where it is
// set: in the nearest folder above with an entry of its own that its children inherit. A drive
// root's entries are the system's, so for an entry set there, and for one that no folder above
// sets, inheritance is cut instead, at the highest object on the way that inherits the entry.
EntrySource SourceOf(const PathWalk& walk, std::size_t index, const Access& access) {
  EntrySource source{.object = PathAsWritten(walk.objects[index].path),
                     .own = access.own_entry,
                     .inherited = access.inherited_entry};
  if (!access.inherited_entry) {
    return source;
  }
  const std::vector<std::size_t> way = WayUp(walk, index);
  std::size_t set = 1;
  while (set < way.size() && !HasEntry(walk.objects[way[set]], access, false)) {
    ++set;
  }
  if (set < way.size()) {
    source.set_in = PathAsWritten(walk.objects[way[set]].path);
    if (walk.objects[way[set]].parent) {
      return source;
    }
  }
  std::size_t top = 0;
  while (top + 1 < set && HasEntry(walk.objects[way[top + 1]], access, true)) {
    ++top;
  }
  source.cut_at = PathAsWritten(walk.objects[way[top]].path);
  return source;
}

// The rights that count, as facts.
unsigned RightsOf(ACCESS_MASK mask) {
  using Right = Exposure::Right;
  static constexpr std::array<std::pair<ACCESS_MASK, Right>, 6> kRights{{
      {FILE_WRITE_DATA, Right::kWrite},
      {FILE_APPEND_DATA, Right::kAppend},
      {FILE_DELETE_CHILD, Right::kDeleteEntries},
      {DELETE, Right::kDelete},
      {WRITE_DAC, Right::kChangePermissions},
      {WRITE_OWNER, Right::kTakeOwnership},
  }};
  unsigned rights = 0;
  for (const auto& [right, fact] : kRights) {
    rights |= (mask & right) != 0 ? static_cast<unsigned>(fact) : 0u;
  }
  return rights;
}

Party PartyOrNobody(PSID sid, SidKind kind) {
  return sid == nullptr ? Party{} : PartyOf(sid, kind);
}

// What an access to the object at index lets somebody do.
Exposure ExposureOf(const PathWalk& walk, std::size_t index, const Access& access,
                    const Accounts& accounts) {
  const WalkedObject& object = walk.objects[index];
  Exposure exposure{.kind = access.kind,
                    .place = PlaceOf(walk, index),
                    .path = PathAsWritten(object.path),
                    .who = PartyOrNobody(access.who, access.who_is),
                    .user = PartyOrNobody(accounts.user, SidKind::kTrusted)};
  if (access.kind == Exposure::Kind::kNoAccessList) {
    exposure.drive_keeps_permissions = object.drive_keeps_permissions;
  } else if (access.kind == Exposure::Kind::kEntries) {
    exposure.rights = RightsOf(access.rights);
    exposure.source = SourceOf(walk, index, access);
  } else if (access.kind == Exposure::Kind::kUnreadable) {
    exposure.error = object.unreadable;
  }
  return exposure;
}

// A group of many users that may add an object like the one at index to its folder; or, when
// who may is unknown, that the folder cannot be looked at (kUnreadable) or made out (kMalformed).
std::optional<Access> Planter(const PathWalk& walk, std::size_t index, const Accounts& accounts) {
  const std::optional<std::size_t> folder = walk.objects[index].parent;
  if (!folder) {
    return std::nullopt;
  }
  if (walk.objects[*folder].descriptor == nullptr) {
    return Access{.kind = Exposure::Kind::kUnreadable};
  }
  const ACCESS_MASK add = walk.objects[index].directory ? FILE_ADD_SUBDIRECTORY : FILE_ADD_FILE;
  const Changers changers = WhoMayChange(walk.objects[*folder].descriptor.get(), add, accounts);
  if (!changers.broad && changers.malformed) {
    return Access{.kind = Exposure::Kind::kMalformed};
  }
  return changers.broad;
}

// An object that another account owns in a folder where a group of many users may add it.
// exposure: what the owner's access lets its owner do.
Exposure Planted(const PathWalk& walk, std::size_t index, Exposure exposure,
                 const Access& planter) {
  const std::size_t folder = *walk.objects[index].parent;
  exposure.kind = Exposure::Kind::kPlanted;
  exposure.folder = PathAsWritten(walk.objects[folder].path);
  exposure.directory = walk.objects[index].directory;
  exposure.planting = planter.kind;
  exposure.planter = PartyOrNobody(planter.who, planter.who_is);
  exposure.source = SourceOf(walk, folder, planter);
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
void JudgeObject(const PathWalk& walk, std::size_t index, const Accounts& accounts,
                 Judgement& judgement) {
  const WalkedObject& object = walk.objects[index];
  if (object.descriptor == nullptr) {
    Refuse(judgement, ExposureOf(walk, index, {.kind = Exposure::Kind::kUnreadable}, accounts));
    return;
  }
  const bool folder = PlaceOf(walk, index) == Exposure::Place::kFolder;
  const Changers changers =
      WhoMayChange(object.descriptor.get(), folder ? kFolderReplace : kFileChange, accounts);
  if (changers.broad) {
    Refuse(judgement, ExposureOf(walk, index, *changers.broad, accounts));
    return;
  }
  if (changers.malformed) {
    Refuse(judgement, ExposureOf(walk, index, {.kind = Exposure::Kind::kMalformed}, accounts));
    return;
  }
  if (!changers.other) {
    return;
  }
  Exposure other = ExposureOf(walk, index, *changers.other, accounts);
  if (const std::optional<Access> planter = changers.other->kind == Exposure::Kind::kOwner
                                                ? Planter(walk, index, accounts)
                                                : std::nullopt) {
    // A folder that cannot be looked at is refused, judged or not: who may add to it is unknown.
    if (planter->kind == Exposure::Kind::kUnreadable ||
        planter->kind == Exposure::Kind::kMalformed) {
      Refuse(judgement, ExposureOf(walk, *object.parent, *planter, accounts));
      return;
    }
    Refuse(judgement, Planted(walk, index, std::move(other), *planter));
    return;
  }
  if (!judgement.warning) {
    judgement.warning = std::move(other);
  }
}

// The owner and DACL of an open object, or null with the reason in error.
SecurityDescriptor DescriptorOf(HANDLE handle, SystemError& error) {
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
  return SecurityDescriptor(descriptor, &FreeLocal);
}

bool DriveKeepsPermissions(HANDLE handle) {
  DWORD drive_flags = 0;
  return !::GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &drive_flags,
                                          nullptr, 0) ||
         (drive_flags & FILE_PERSISTENT_ACLS) != 0;
}

}  // namespace

void ReadFacts(WalkedObject& object) {
  object.descriptor = DescriptorOf(object.handle.get(), object.unreadable);
  // Only a NULL DACL's words depend on the drive, which may keep no permissions at all.
  const bool null_dacl = object.descriptor != nullptr && DaclOf(object.descriptor.get()) == PACL{};
  object.drive_keeps_permissions = !null_dacl || DriveKeepsPermissions(object.handle.get());
}

Judgement JudgeWalk(const PathWalk& walk, const std::optional<Accounts>& accounts,
                    SystemError no_accounts) {
  if (!walk.end.reached) {
    return {};
  }
  if (!accounts) {
    return {.refusals = {Exposure{.kind = Exposure::Kind::kUserUnknown,
                                  .place = Exposure::Place::kRegistry,
                                  .path = PathAsWritten(walk.objects.back().path),
                                  .error = no_accounts}}};
  }
  Judgement judgement;
  // The file first, then the folders and links the other way round from how they were met.
  for (std::size_t index = walk.objects.size(); index-- > 0;) {
    if (walk.objects[index].judged) {
      JudgeObject(walk, index, *accounts, judgement);
    }
  }
  if (!judgement.refusals.empty()) {
    judgement.warning.reset();
  }
  return judgement;
}

bool BroadGroupMayChangeFolder(PSECURITY_DESCRIPTOR folder, const Accounts& accounts) {
  return WhoMayChange(folder, kFolderChange, accounts).broad.has_value();
}

bool BroadGroupMayChangeOpenFolder(HANDLE folder) {
  SystemError no_token{};
  const std::optional<ProcessToken> token = ProcessToken::Read(no_token);
  SystemError unreadable{};
  const SecurityDescriptor descriptor = DescriptorOf(folder, unreadable);
  return token && descriptor && BroadGroupMayChangeFolder(descriptor.get(), token->accounts());
}

}  // namespace openvr_api::platform

#include "file_trust_windows.h"

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "filled_text_windows.h"
#include "platform.h"
#include "text.h"
#include "unique_handle_windows.h"
#include "utf16_windows.h"

namespace openvr_api::platform {
namespace {

// A SID that the rule knows: S-1-<authority>-<sub-authorities>.
struct KnownSid {
  std::string_view name;
  BYTE authority;
  BYTE count;
  std::array<DWORD, 6> sub_authorities;
};

// Groups of many users, whose names Windows shows in English whatever the language.
constexpr std::array<KnownSid, 5> kBroadGroups{{
    {"Everyone", 1, 1, {0}},
    {"Authenticated Users", 5, 1, {11}},
    {"Users", 5, 2, {32, 545}},
    {"Guests", 5, 2, {32, 546}},
    {"ANONYMOUS LOGON", 5, 1, {7}},
}};

// The system's own accounts, which can change anything on the machine anyway.
constexpr std::array<KnownSid, 3> kSystemAccounts{{
    {"SYSTEM", 5, 1, {18}},
    {"Administrators", 5, 2, {32, 544}},
    {"TrustedInstaller", 5, 6, {80, 956008885, 3418522649, 1831038044, 1853292631, 2271478464}},
}};

// CREATOR OWNER, CREATOR GROUP and OWNER RIGHTS stand for others: an entry for the first two
// grants nothing on the object itself, and OWNER RIGHTS is the owner, who is judged as such.
constexpr BYTE kCreatorAuthority = 3;

bool Matches(PSID sid, const KnownSid& known) {
  const SID_IDENTIFIER_AUTHORITY& authority = *::GetSidIdentifierAuthority(sid);
  if (!std::all_of(authority.Value, authority.Value + 5, [](BYTE b) { return b == 0; }) ||
      authority.Value[5] != known.authority || *::GetSidSubAuthorityCount(sid) != known.count) {
    return false;
  }
  for (BYTE i = 0; i < known.count; ++i) {
    if (*::GetSidSubAuthority(sid, i) != known.sub_authorities[i]) {
      return false;
    }
  }
  return true;
}

// The user whose files the rule trusts besides the system's own accounts; none when only broad
// groups matter.
struct TrustedUser {
  PSID sid;
};

// Who a SID is to the rule: the broad group it names, or whether it is trusted.
struct Party {
  const KnownSid* broad_group;  // null when it is not one
  bool trusted;
};

Party PartyOf(PSID sid, TrustedUser user) {
  for (const KnownSid& group : kBroadGroups) {
    if (Matches(sid, group)) {
      return {.broad_group = &group, .trusted = false};
    }
  }
  const bool system_account =
      std::any_of(kSystemAccounts.begin(), kSystemAccounts.end(),
                  [sid](const KnownSid& known) { return Matches(sid, known); });
  return {.broad_group = nullptr,
          .trusted = system_account ||
                     ::GetSidIdentifierAuthority(sid)->Value[5] == kCreatorAuthority ||
                     (user.sid != nullptr && ::EqualSid(sid, user.sid))};
}

// The rights that change a file: write, append, delete, change its permissions or owner.
constexpr ACCESS_MASK kFileChange =
    FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC | WRITE_OWNER;
// The rights on a folder on the way that replace a file below it: delete entries in it, delete
// the folder (to put another in its place), change its permissions or owner.
constexpr ACCESS_MASK kFolderReplace = FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;
// The rights that change what is in a folder: those, and adding files and folders to it.
constexpr ACCESS_MASK kFolderChange = kFolderReplace | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;

// What one file or folder lets somebody do.
struct Finding {
  enum class How { kNothing, kOwner, kEntries, kNullDacl };
  How how = How::kNothing;
  PSID who = nullptr;            // kOwner, kEntries
  ACCESS_MASK rights = 0;        // kEntries: the rights that count
  bool own_entry = false;        // kEntries: an entry of the object's own grants them
  bool inherited_entry = false;  // kEntries: an inherited entry grants them
};

struct Findings {
  Finding broad;  // a broad group's
  Finding other;  // another account's, or group's
};

// Entries that allow or deny, which both lay out a header, a mask and a SID. Others (callback
// and object entries) are left out: they are not set on files by Windows' own tools, and
// counting an entry whose condition may not hold could refuse a registry that nobody may change.
const ACCESS_ALLOWED_ACE* AllowOrDeny(PACL dacl, DWORD index) {
  void* entry = nullptr;
  if (!::GetAce(dacl, index, &entry)) {
    return nullptr;
  }
  const BYTE type = static_cast<const ACE_HEADER*>(entry)->AceType;
  return type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_DENIED_ACE_TYPE
             ? static_cast<const ACCESS_ALLOWED_ACE*>(entry)
             : nullptr;
}

// The SID begins where SidStart is.
PSID SidOf(const ACCESS_ALLOWED_ACE& entry) { return const_cast<DWORD*>(&entry.SidStart); }

// A mask with its generic rights (GENERIC_WRITE, say) turned into the file rights they stand for.
ACCESS_MASK FileRights(ACCESS_MASK mask) {
  GENERIC_MAPPING file_rights{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                              FILE_ALL_ACCESS};
  ::MapGenericMask(&mask, &file_rights);
  return mask;
}

// The DACL, or null when the descriptor has a NULL DACL or none, which lets Everyone do anything.
PACL DaclOf(PSECURITY_DESCRIPTOR descriptor) {
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present) {
    return nullptr;
  }
  return dacl;
}

// Who may do what of counted to the object that descriptor describes.
Findings Examine(PSECURITY_DESCRIPTOR descriptor, ACCESS_MASK counted, TrustedUser user) {
  Findings found;
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner != nullptr) {
    if (const Party party = PartyOf(owner, user); party.broad_group != nullptr) {
      found.broad = {.how = Finding::How::kOwner, .who = owner};
      return found;
    } else if (!party.trusted) {
      found.other = {.how = Finding::How::kOwner, .who = owner};
    }
  }
  const PACL dacl = DaclOf(descriptor);
  if (dacl == nullptr) {
    found.broad = {.how = Finding::How::kNullDacl};
    return found;
  }
  // What each SID is granted and denied, entry by entry, as Windows does for a token that holds
  // that SID alone: an entry decides only the rights that no entry before it decided.
  struct Holder {
    PSID sid;
    ACCESS_MASK granted = 0;
    ACCESS_MASK denied = 0;
    bool own_entry = false;
    bool inherited_entry = false;
  };
  std::vector<Holder> holders;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    const ACCESS_ALLOWED_ACE* const entry = AllowOrDeny(dacl, i);
    if (entry == nullptr || (entry->Header.AceFlags & INHERIT_ONLY_ACE) != 0) {
      continue;
    }
    const PSID sid = SidOf(*entry);
    auto holder = std::find_if(holders.begin(), holders.end(),
                               [sid](const Holder& h) { return ::EqualSid(h.sid, sid); });
    if (holder == holders.end()) {
      holder = holders.insert(holders.end(), Holder{.sid = sid});
    }
    const ACCESS_MASK mask = FileRights(entry->Mask);
    if (entry->Header.AceType == ACCESS_DENIED_ACE_TYPE) {
      holder->denied |= mask & ~holder->granted;
      continue;
    }
    if ((mask & ~holder->denied & counted) != 0) {
      ((entry->Header.AceFlags & INHERITED_ACE) != 0 ? holder->inherited_entry
                                                     : holder->own_entry) = true;
    }
    holder->granted |= mask & ~holder->denied;
  }
  for (const Holder& holder : holders) {
    const Finding finding{.how = Finding::How::kEntries,
                          .who = holder.sid,
                          .rights = holder.granted & counted,
                          .own_entry = holder.own_entry,
                          .inherited_entry = holder.inherited_entry};
    if (finding.rights == 0) {
      continue;
    }
    if (const Party party = PartyOf(holder.sid, user); party.broad_group != nullptr) {
      found.broad = finding;
      return found;
    } else if (!party.trusted && found.other.how == Finding::How::kNothing) {
      found.other = finding;
    }
  }
  return found;
}

std::string SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) {
    return "?";
  }
  std::string utf8 = ToUtf8(text).value_or("?");
  ::LocalFree(text);
  return utf8;
}

// "Everyone", or "the account or group S-1-5-21-...".
std::string Named(PSID who) {
  if (const KnownSid* group = PartyOf(who, TrustedUser{nullptr}).broad_group) {
    return std::string(group->name);
  }
  return "the account or group " + SidText(who);
}

std::string RightsInWords(ACCESS_MASK rights) {
  static constexpr std::array<std::pair<ACCESS_MASK, std::string_view>, 6> kWords{{
      {FILE_WRITE_DATA, "write"},
      {FILE_APPEND_DATA, "append"},
      {FILE_DELETE_CHILD, "delete entries"},
      {DELETE, "delete"},
      {WRITE_DAC, "change permissions"},
      {WRITE_OWNER, "take ownership"},
  }};
  std::string words;
  for (const auto& [right, word] : kWords) {
    if ((rights & right) != 0) {
      words += words.empty() ? "" : ", ";
      words += word;
    }
  }
  return words;
}

// Whether the DACL has an entry that allows finding.who some of finding.rights, inherited or of the
// object's own; own ones only when its children inherit them.
bool HasEntry(const SecuredObject& object, const Finding& finding, bool inherited) {
  const PACL dacl = object.descriptor == nullptr ? nullptr : DaclOf(object.descriptor);
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    const ACCESS_ALLOWED_ACE* const entry = AllowOrDeny(dacl, i);
    if (entry == nullptr || entry->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
        (FileRights(entry->Mask) & finding.rights) == 0 ||
        !::EqualSid(SidOf(*entry), finding.who)) {
      continue;
    }
    const BYTE flags = entry->Header.AceFlags;
    if (inherited ? (flags & INHERITED_ACE) != 0
                  : (flags & INHERITED_ACE) == 0 &&
                        (flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) != 0) {
      return true;
    }
  }
  return false;
}

// Where the entries that a finding comes from are set, in words ("an entry of its own allows"),
// and the commands that remove them.
struct Mend {
  std::string origin;
  std::string commands;
};

std::string Remove(const std::string& path, PSID who) {
  return Words("icacls ", Quoted{path}, " /remove:g *", SidText(who));
}

// An inherited entry is removed where it is set: in the nearest folder above with an entry of its
// own that its children inherit. A drive root's entries are the system's, so for an entry set
// there, and for one that no folder above sets, inheritance is cut instead, at the highest
// object on the way that inherits the entry.
Mend MendOfEntries(std::span<const SecuredObject> chain, std::size_t index,
                   const Finding& finding) {
  std::vector<std::string> commands;
  std::string inherited_from = "an inherited entry";
  if (finding.own_entry) {
    commands.push_back(Remove(chain[index].path, finding.who));
  }
  if (finding.inherited_entry) {
    std::size_t origin = index + 1;
    while (origin < chain.size() && !HasEntry(chain[origin], finding, false)) {
      ++origin;
    }
    if (origin < chain.size()) {
      inherited_from = Words("an entry inherited from ", Quoted{chain[origin].path});
    }
    if (origin < chain.size() && !chain[origin].drive_root) {
      commands.push_back(Remove(chain[origin].path, finding.who));
    } else {
      std::size_t top = index;
      while (top + 1 < origin && top + 1 < chain.size() &&
             HasEntry(chain[top + 1], finding, true)) {
        ++top;
      }
      commands.push_back(Words("icacls ", Quoted{chain[top].path}, " /inheritance:d"));
      commands.push_back(Remove(chain[top].path, finding.who));
    }
  }
  Mend mend;
  mend.origin = finding.own_entry && finding.inherited_entry
                    ? Words("an entry of its own and ", inherited_from, " allow")
                : finding.own_entry ? std::string("an entry of its own allows")
                                    : Words(inherited_from, " allows");
  for (const std::string& command : commands) {
    mend.commands += mend.commands.empty() ? "" : ", then ";
    mend.commands += command;
  }
  if (commands.size() > 1) {
    mend.commands += ',';
  }
  return mend;
}

// What the object at chain[index] lets finding.who do, and what mends it: "may be changed by
// Everyone (write), which an entry of its own allows" and "icacls ... mends that".
std::pair<std::string, std::string> Explain(std::span<const SecuredObject> chain, std::size_t index,
                                            const Finding& finding, const Judged& judged) {
  const std::string& path = chain[index].path;
  switch (finding.how) {
    case Finding::How::kOwner:
      return {Words("is owned by ", Named(finding.who)),
              Words("icacls ", Quoted{path}, " /setowner *", SidText(judged.user), " mends that")};
    case Finding::How::kNullDacl:
      // A FAT or exFAT drive keeps no access lists at all, which icacls cannot change.
      if (!judged.drive_keeps_permissions) {
        return {
            "may be changed by anybody, as its drive keeps no permissions (FAT or exFAT, say)",
            "keep the registry on an NTFS drive, or name the runtime with VR_OVERRIDE=<folder>"};
      }
      return {"may be changed by Everyone, as it has no access list (a NULL DACL)",
              Words("icacls ", Quoted{path}, " /reset mends that")};
    case Finding::How::kEntries:
    case Finding::How::kNothing:
      break;
  }
  Mend mend = MendOfEntries(chain, index, finding);
  return {Words("may be changed by ", Named(finding.who), " (", RightsInWords(finding.rights),
                "), which ", mend.origin),
          mend.commands + " mends that"};
}

using UniqueDescriptor = std::unique_ptr<void, decltype(&::LocalFree)>;

UniqueDescriptor DescriptorOf(HANDLE handle) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    descriptor = nullptr;
  }
  return UniqueDescriptor(descriptor, &::LocalFree);
}

UniqueHandle OpenFolder(const std::wstring& path, DWORD access) {
  return OwnHandle(::CreateFileW(path.c_str(), access,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The path of an open file or folder as the system finds it, links followed: \\?\C:\..., or
// \\?\UNC\server\share\..., or \\?\Volume{...}\... for a volume without a drive letter.
std::optional<std::wstring> FinalPath(HANDLE handle) {
  for (const DWORD volume : {DWORD{VOLUME_NAME_DOS}, DWORD{VOLUME_NAME_GUID}}) {
    if (std::optional<std::wstring> path = FilledText([handle, volume](WCHAR* buffer, DWORD size) {
          return ::GetFinalPathNameByHandleW(handle, buffer, size,
                                             static_cast<DWORD>(FILE_NAME_NORMALIZED) | volume);
        })) {
      return path;
    }
  }
  return std::nullopt;
}

constexpr std::wstring_view kVerbatim = LR"(\\?\)";
constexpr std::wstring_view kVerbatimShare = LR"(\\?\UNC\)";

// The length of the drive root that a final path begins with, its last separator included:
// \\?\C:\ or \\?\UNC\server\share\.
std::size_t RootLength(std::wstring_view path) {
  const bool share = path.starts_with(kVerbatimShare);
  std::size_t end = share ? kVerbatimShare.size() : kVerbatim.size();
  for (int names = share ? 2 : 1; names > 0; --names) {
    end = path.find(L'\\', end);
    if (end == std::wstring_view::npos) {
      return path.size();
    }
    ++end;
  }
  return end;
}

// A final path as a user writes it: C:\..., \\server\share\...; a volume without a drive letter
// keeps its \\?\ form.
std::string AsWritten(std::wstring_view path) {
  std::wstring written;
  if (path.starts_with(kVerbatimShare)) {
    written = LR"(\\)" + std::wstring(path.substr(kVerbatimShare.size()));
  } else if (path.size() > kVerbatim.size() + 1 && path.starts_with(kVerbatim) &&
             path[kVerbatim.size() + 1] == L':') {
    written = path.substr(kVerbatim.size());
  } else {
    written = path;
  }
  return ToUtf8(written).value_or("");
}

std::optional<std::wstring> ProfileFolder() {
  const std::optional<std::string> home = HomeFolder();
  const std::optional<std::wstring> wide = home ? ToWide(*home) : std::nullopt;
  const UniqueHandle folder = wide ? OpenFolder(*wide, 0) : OwnHandle(nullptr);
  return folder ? FinalPath(folder.get()) : std::nullopt;
}

// The process's user: the SID follows the TOKEN_USER that points to it, so this is never copied.
struct ProcessUser {
  TOKEN_USER user;
  BYTE sid[SECURITY_MAX_SID_SIZE];
};

bool ReadProcessUser(ProcessUser& process_user) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return false;
  }
  DWORD size = 0;
  const bool read =
      ::GetTokenInformation(token, TokenUser, &process_user, sizeof process_user, &size);
  ::CloseHandle(token);
  return read;
}

// The objects the rule looks at, and the descriptors they point to.
class Chain {
 public:
  void Add(std::wstring_view path, UniqueDescriptor descriptor, bool drive_root) {
    objects_.push_back({AsWritten(path), descriptor.get(), drive_root});
    descriptors_.push_back(std::move(descriptor));
  }
  std::span<const SecuredObject> objects() const { return objects_; }

 private:
  std::vector<SecuredObject> objects_;
  std::vector<UniqueDescriptor> descriptors_;
};

}  // namespace

FileTrust JudgeRegistry(std::span<const SecuredObject> chain, const Judged& judged) {
  FileTrust trust;
  const PSID user = judged.user;
  for (std::size_t index = 0; index < std::min(judged.checked, chain.size()); ++index) {
    if (chain[index].descriptor == nullptr) {
      continue;
    }
    const Findings found =
        Examine(chain[index].descriptor, index == 0 ? kFileChange : kFolderReplace, {user});
    if (found.broad.how != Finding::How::kNothing) {
      const auto [what, remedy] = Explain(chain, index, found.broad, judged);
      trust.distrust = Words(
          index == 0 ? "it " : Words("the folder ", Quoted{chain[index].path}, " on its path "),
          what, ": ", remedy);
      trust.warning.clear();
      return trust;
    }
    if (found.other.how != Finding::How::kNothing && trust.warning.empty()) {
      const auto [what, remedy] = Explain(chain, index, found.other, judged);
      trust.warning = Words(index == 0 ? "the registry file "
                                       : Words("the folder ", Quoted{chain[index].path},
                                               " on the registry file's path "),
                            what,
                            "; the registry is read all the same, as that may be an account of the "
                            "same person: if it is not, ",
                            remedy);
    }
  }
  return trust;
}

bool BroadGroupMayChangeFolder(PSECURITY_DESCRIPTOR folder) {
  return Examine(folder, kFolderChange, {nullptr}).broad.how != Finding::How::kNothing;
}

FileTrust TrustOfOpenFile(HANDLE file) {
  ProcessUser process_user{};
  const std::optional<std::wstring> file_path = FinalPath(file);
  if (!ReadProcessUser(process_user) || !file_path) {
    return {};
  }
  const PSID user = process_user.user.User.Sid;
  const std::size_t root_length = RootLength(*file_path);
  const std::optional<std::wstring> profile = ProfileFolder();

  Chain chain;
  chain.Add(*file_path, DescriptorOf(file), false);
  std::wstring folder = *file_path;
  // Moves folder to the one it is in; false at the drive root.
  const auto up = [&folder, root_length] {
    if (folder.size() <= root_length) {
      return false;
    }
    folder.resize(std::max(folder.rfind(L'\\'), root_length));
    return true;
  };
  const auto add_folder = [&chain, &folder, root_length] {
    const UniqueHandle handle = OpenFolder(folder, READ_CONTROL);
    chain.Add(folder, handle ? DescriptorOf(handle.get()) : UniqueDescriptor(nullptr, &::LocalFree),
              folder.size() <= root_length);
  };
  while (up()) {
    add_folder();
    if (profile &&
        ::CompareStringOrdinal(folder.data(), static_cast<int>(folder.size()), profile->data(),
                               static_cast<int>(profile->size()), TRUE) == CSTR_EQUAL) {
      break;
    }
  }
  Judged judged{.checked = chain.objects().size(), .user = user};
  if (const FileTrust trust = JudgeRegistry(chain.objects(), judged);
      trust.distrust.empty() && trust.warning.empty()) {
    return {};
  }
  // The sentence may name where an inherited entry is set, above the folders checked, and what
  // the drive keeps.
  while (up()) {
    add_folder();
  }
  DWORD drive_flags = 0;
  judged.drive_keeps_permissions =
      !::GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &drive_flags, nullptr,
                                       0) ||
      (drive_flags & FILE_PERSISTENT_ACLS) != 0;
  return JudgeRegistry(chain.objects(), judged);
}

bool BroadGroupMayChangeOpenFolder(HANDLE folder) {
  const UniqueDescriptor descriptor = DescriptorOf(folder);
  return descriptor && BroadGroupMayChangeFolder(descriptor.get());
}

}  // namespace openvr_api::platform

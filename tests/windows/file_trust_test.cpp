// The rule on who else may change the registry, as a function of security descriptors written
// in SDDL: Wine keeps no such descriptor on a file, but its advapi32 parses them. Entries that
// its parser refuses (conditional and object entries) are added byte by byte. Each case is a
// registry file and the folders above it, with what the trace must say, accounts named by a table
// of the test's own; and the system's look-up of this process's own account. Prints each failure
// and exits with 1 when there is one.
#include <windows.h>
// windows.h first: sddl.h and security.h depend on it.
#include <sddl.h>
#define SECURITY_WIN32
#include <security.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/access_entries_windows.h"
#include "platform/windows/file_trust_windows.h"
#include "platform/windows/path_walk_windows.h"
#include "platform/windows/process_token_windows.h"
#include "platform/windows/sid_kinds_windows.h"
#include "platform/windows/utf16_windows.h"
#include "words/trust_words.h"

namespace {

using openvr_api::platform::Accounts;
using openvr_api::platform::BroadGroupMayChangeFolder;
using openvr_api::platform::Judgement;
using openvr_api::platform::JudgeWalk;
using openvr_api::platform::OwnHandle;
using openvr_api::platform::Party;
using openvr_api::platform::PartyName;
using openvr_api::platform::PathWalk;
using openvr_api::platform::SecurityDescriptor;
using openvr_api::platform::SystemError;
using openvr_api::platform::WalkedObject;

using UniqueLocal = std::unique_ptr<void, decltype(&::LocalFree)>;

// The system's words for a refused read, which differ between Windows and Wine.
const std::string kAccessDenied =
    openvr_api::platform::DescribeSystemError(SystemError{ERROR_ACCESS_DENIED});

// A SID written as text; the test ends with 2 when the text is not one.
UniqueLocal ParsedSid(const std::wstring& text) {
  PSID sid = nullptr;
  if (!::ConvertStringSidToSidW(text.c_str(), &sid)) {
    std::fprintf(stderr, "cannot parse %ls: error %lu\n", text.c_str(), ::GetLastError());
    std::exit(2);
  }
  return UniqueLocal(sid, &::LocalFree);
}

const std::wstring kUser = L"S-1-5-21-1-2-3-1001";
const std::wstring kOtherUser = L"S-1-5-21-1-2-3-1002";

// Accounts and groups that the cases' look-up names, where the rule has no name of its own.
const std::wstring kNamedAccount = L"S-1-5-21-1-2-3-1003";
const std::wstring kNamedGroup = L"S-1-5-21-1-2-3-1106";
const std::wstring kNamedBuiltInGroup = L"S-1-5-32-573";

// The cases' look-up of names, in the system's place, whose answers differ between machines and
// Wine. Wine names a domain's Users group "None", which the rule's own name wins over.
std::optional<PartyName> NamesOfTheTable(const Party& party) {
  static const std::map<std::string, PartyName> kNames{
      {"S-1-5-21-1-2-3-1003", {R"(EXAMPLE\alice)", PartyName::Kind::kAccount}},
      {"S-1-5-21-1-2-3-1106", {R"(EXAMPLE\VR Team)", PartyName::Kind::kGroup}},
      {"S-1-5-32-573", {R"(BUILTIN\Event Log Readers)", PartyName::Kind::kGroup}},
      {"S-1-5-21-7-8-9-513", {R"(EXAMPLE\None)", PartyName::Kind::kGroup}},
  };
  const auto named = kNames.find(party.sid);
  return named == kNames.end() ? std::nullopt : std::optional(named->second);
}

// As Windows makes them: a profile folder of its user's, SYSTEM's and Administrators' alone,
// and what a folder and a file in it inherit.
const std::wstring kProfile =
    L"O:" + kUser + L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + kUser + L")";
const std::wstring kInheritedFolderEntries =
    L"(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;FA;;;" + kUser + L")";
const std::wstring kInheritedFolder = L"O:" + kUser + L"D:AI" + kInheritedFolderEntries;
const std::wstring kInheritedFileEntries =
    L"(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;FA;;;" + kUser + L")";
const std::wstring kInheritedFile = L"O:" + kUser + L"D:AI" + kInheritedFileEntries;
const std::wstring kUsersFolder =
    L"O:SYD:P(A;OICIIO;GA;;;CO)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"
    L"(A;OICI;0x1200a9;;;WD)";
// A system drive's root: Authenticated Users may make folders in it, and get Modify on what is
// made below it; the creator gets full control of it.
const std::wstring kDriveRoot =
    L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464D:PAI(A;OICI;FA;;;BA)"
    L"(A;OICI;FA;;;SY)(A;OICIIO;GA;;;CO)(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)"
    L"(A;;LC;;;AU)";
// A folder and a file that this user made below it.
const std::wstring kBelowDriveRootFolder =
    L"O:" + kUser + L"D:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIIOID;GA;;;CO)(A;ID;FA;;;" +
    kUser + L")(A;OICIID;0x1200a9;;;BU)(A;OICIIOID;SDGXGWGR;;;AU)(A;ID;0x1301bf;;;AU)";
const std::wstring kBelowDriveRootFile = L"O:" + kUser +
                                         L"D:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;FA;;;" + kUser +
                                         L")(A;ID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)";

// Wine's SDDL parser makes D:NO_ACCESS_CONTROL an empty DACL, where Windows makes a NULL one,
// which lets Everyone do anything: such a descriptor, without an owner, is made by hand.
const std::wstring kNullDacl = L"(a NULL DACL)";
// An object whose owner and DACL this user may not read.
const std::wstring kUnreadable = L"(unreadable)";

// An entry that Wine's SDDL parser refuses, made byte by byte: a conditional (callback) entry,
// whose condition the rule never reads and so is left out, or an object entry, with the object
// types that its flags say follow (GUIDs of zeros). It may be broken as no system makes one.
struct BinaryEntry {
  enum class Broken {
    kNo,
    kSidNotValid,    // its SID's revision is not a SID's
    kEndsBeforeSid,  // its size says it ends after its mask
    kEndsWithinSid,  // its size says it ends four bytes before its SID does
  };
  BYTE type;
  ACCESS_MASK mask;
  std::wstring sid;
  DWORD object_flags = 0;
  Broken broken = Broken::kNo;
};

// What breaks a descriptor made from SDDL, as no system makes one.
enum class BrokenDescriptor {
  kNo,
  kOwnerNotASid,          // its owner's revision is not a SID's
  kUnknownRevision,       // its own revision is unknown: its DACL cannot be read from it
  kMoreEntriesThanHeld,   // its DACL counts one entry more than it holds
  kLastEntryPastTheList,  // its DACL's size ends four bytes before its last entry does
};

struct Object {
  std::string path;
  std::wstring sddl;
  std::vector<BinaryEntry> entries{};  // after those of sddl's DACL
  bool link = false;                   // a link on the way rather than a folder
  BrokenDescriptor broken = BrokenDescriptor::kNo;
};

// The registry in a profile, and the folders above it; the first five are checked.
struct ProfileChain {
  std::wstring file = kInheritedFile;
  std::wstring openvr = kInheritedFolder;
  std::wstring local = kInheritedFolder;
  std::wstring app_data = kInheritedFolder;
  std::wstring profile = kProfile;
  std::wstring users = kUsersFolder;
};
constexpr std::size_t kProfileChecked = 5;

std::vector<Object> InProfile(const ProfileChain& chain) {
  return {{R"(C:\Users\alice\AppData\Local\openvr\openvrpaths.vrpath)", chain.file},
          {R"(C:\Users\alice\AppData\Local\openvr)", chain.openvr},
          {R"(C:\Users\alice\AppData\Local)", chain.local},
          {R"(C:\Users\alice\AppData)", chain.app_data},
          {R"(C:\Users\alice)", chain.profile},
          {R"(C:\Users)", chain.users},
          {R"(C:\)", kDriveRoot}};
}

// The registry in a folder made at a drive root, all of which is checked.
std::vector<Object> BelowDriveRoot(const std::wstring& file, const std::wstring& openvr,
                                   const std::wstring& vr) {
  return {{R"(C:\VR\openvr\openvrpaths.vrpath)", file},
          {R"(C:\VR\openvr)", openvr},
          {R"(C:\VR)", vr},
          {R"(C:\)", kDriveRoot}};
}
constexpr std::size_t kBelowDriveRootChecked = 4;

struct Case {
  std::string name;
  std::vector<Object> chain;
  std::size_t checked;
  std::string distrust;
  std::string warning;
  bool drive_keeps_permissions = true;
  std::vector<std::wstring> token_groups{};  // the groups the process's token lists
};

// What the trace shows of the paths: backslashes doubled, as in JSON.
const std::string kFile = R"("C:\\Users\\alice\\AppData\\Local\\openvr\\openvrpaths.vrpath")";
const std::string kOpenvr = R"("C:\\Users\\alice\\AppData\\Local\\openvr")";
const std::string kLocal = R"("C:\\Users\\alice\\AppData\\Local")";
const std::string kReadAllTheSame =
    "; the registry is read all the same, as that may be an account of the same person: if it "
    "is not, ";

std::vector<Case> Cases() {
  return {
      {"a profile as Windows makes it", InProfile({}), kProfileChecked, "", ""},
      {"icacls /grant Everyone:(OI)(CI)F on the registry's folder",
       InProfile({.file = kInheritedFile + L"(A;ID;FA;;;WD)",
                  .openvr = L"O:" + kUser + L"D:AI(A;OICI;FA;;;WD)" + kInheritedFolderEntries}),
       kProfileChecked,
       "it may be changed by Everyone (write, append, delete, change permissions, take "
       "ownership), which an entry inherited from " +
           kOpenvr + " allows: icacls " + kOpenvr + " /remove:g *S-1-1-0 mends that",
       ""},
      {"a folder made at a drive root inherits Modify for Authenticated Users",
       BelowDriveRoot(kBelowDriveRootFile, kBelowDriveRootFolder, kBelowDriveRootFolder),
       kBelowDriveRootChecked,
       R"(it may be changed by Authenticated Users (write, append, delete), which an entry )"
       R"(inherited from "C:\\" allows: icacls "C:\\VR" /inheritance:d, then icacls "C:\\VR" )"
       R"(/remove:g *S-1-5-11, mends that)",
       ""},
      {"the same with inheritance cut below the drive root; the root's own entries do not count",
       BelowDriveRoot(kInheritedFile, kInheritedFolder,
                      L"O:" + kUser +
                          L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICIIO;GA;;;CO)(A;;FA;;;" +
                          kUser + L")(A;OICI;0x1200a9;;;BU)"),
       kBelowDriveRootChecked, "", ""},
      {"an inherit-only entry for CREATOR OWNER, and one for Everyone that files do not inherit",
       InProfile({.openvr = L"O:" + kUser + L"D:AI(A;OICIIO;GA;;;CO)(A;CIIO;FA;;;WD)" +
                            kInheritedFolderEntries}),
       kProfileChecked, "", ""},
      {"a deny entry before the entry that allows",
       InProfile({.file = kInheritedFile + L"(D;;FA;;;WD)(A;;FA;;;WD)"}), kProfileChecked, "", ""},
      {"a deny entry after the entry that allows",
       InProfile({.file = L"O:" + kUser + L"D:(A;;FA;;;WD)(D;;FA;;;WD)" + kInheritedFileEntries}),
       kProfileChecked,
       "it may be changed by Everyone (write, append, delete, change permissions, take "
       "ownership), which an entry of its own allows: icacls " +
           kFile + " /remove:g *S-1-1-0 mends that",
       ""},
      {"a deny entry takes only the rights it names",
       InProfile(
           {.file = L"O:" + kUser + L"D:(D;;0x10006;;;BU)(A;;FA;;;BU)" + kInheritedFileEntries}),
       kProfileChecked,
       "it may be changed by Users (change permissions, take ownership), which an entry of its "
       "own allows: icacls " +
           kFile + " /remove:g *S-1-5-32-545 mends that",
       ""},
      {"generic rights in an entry's mask",
       InProfile({.file = L"O:" + kUser + L"D:(A;;GW;;;BG)" + kInheritedFileEntries}),
       kProfileChecked,
       "it may be changed by Guests (write, append), which an entry of its own allows: icacls " +
           kFile + " /remove:g *S-1-5-32-546 mends that",
       ""},
      {"a NULL DACL on a folder on the path", InProfile({.local = kNullDacl}), kProfileChecked,
       "the folder " + kLocal +
           " on its path may be changed by Everyone, as it has no access list (a NULL DACL): "
           "icacls " +
           kLocal + " /reset mends that",
       ""},
      {"a drive that keeps no permissions (FAT), where icacls can change nothing",
       InProfile({.file = kNullDacl}), kProfileChecked,
       "it may be changed by anybody, as its drive keeps no permissions (FAT or exFAT, say): keep "
       "the registry on an NTFS drive, or name the runtime with VR_OVERRIDE=<folder>",
       "", false},
      {"a registry owned by ANONYMOUS LOGON, as Wine shows another Unix user's file",
       InProfile({.file = L"O:AND:" + kInheritedFileEntries}), kProfileChecked,
       "it is owned by ANONYMOUS LOGON: icacls " + kFile +
           " /setowner *S-1-5-21-1-2-3-1001 mends that",
       ""},
      {"a folder on the path that Everyone may empty (delete entries)",
       InProfile({.openvr = L"O:" + kUser + L"D:AI(A;;0x40;;;WD)" + kInheritedFolderEntries}),
       kProfileChecked,
       "the folder " + kOpenvr +
           " on its path may be changed by Everyone (delete entries), which an entry of its own "
           "allows: icacls " +
           kOpenvr + " /remove:g *S-1-1-0 mends that",
       ""},
      {"a folder on the path that Everyone may add files and folders to, which replaces nothing",
       InProfile({.openvr = L"O:" + kUser + L"D:AI(A;;0x6;;;WD)" + kInheritedFolderEntries}),
       kProfileChecked, "", ""},
      {"a folder above the profile folder is not checked",
       InProfile({.users = kUsersFolder + L"(A;;FA;;;WD)"}), kProfileChecked, "", ""},
      {"an entry of the file's own and an inherited one",
       InProfile({.file = L"O:" + kUser + L"D:AI(A;;FA;;;WD)(A;ID;FA;;;WD)" + kInheritedFileEntries,
                  .openvr = L"O:" + kUser + L"D:AI(A;OICI;FA;;;WD)" + kInheritedFolderEntries}),
       kProfileChecked,
       "it may be changed by Everyone (write, append, delete, change permissions, take "
       "ownership), which an entry of its own and an entry inherited from " +
           kOpenvr + " allow: icacls " + kFile + " /remove:g *S-1-1-0, then icacls " + kOpenvr +
           " /remove:g *S-1-1-0, mends that",
       ""},
      {"an inherited entry that no folder above sets",
       InProfile({.file = kInheritedFile + L"(A;ID;FA;;;WD)"}), kProfileChecked,
       "it may be changed by Everyone (write, append, delete, change permissions, take "
       "ownership), which an inherited entry allows: icacls " +
           kFile + " /inheritance:d, then icacls " + kFile + " /remove:g *S-1-1-0, mends that",
       ""},
      {"an entry inherited from above the profile folder",
       InProfile({.file = kInheritedFile + L"(A;ID;0x1301bf;;;AU)",
                  .openvr = kInheritedFolder + L"(A;OICIID;0x1301bf;;;AU)",
                  .local = kInheritedFolder + L"(A;OICIID;0x1301bf;;;AU)",
                  .app_data = kInheritedFolder + L"(A;OICIID;0x1301bf;;;AU)",
                  .profile = L"O:" + kUser + L"D:AI" + kInheritedFolderEntries +
                             L"(A;OICIID;0x1301bf;;;AU)",
                  .users = kUsersFolder + L"(A;OICI;0x1301bf;;;AU)"}),
       kProfileChecked,
       R"(it may be changed by Authenticated Users (write, append, delete), which an entry )"
       R"(inherited from "C:\\Users" allows: icacls "C:\\Users" /remove:g *S-1-5-11 mends that)",
       ""},
      {"a registry owned by another account",
       InProfile({.file = L"O:" + kOtherUser + L"D:" + kInheritedFileEntries}), kProfileChecked, "",
       "the registry file is owned by the account or group S-1-5-21-1-2-3-1002" + kReadAllTheSame +
           "icacls " + kFile + " /setowner *S-1-5-21-1-2-3-1001 mends that"},
      {"another account may change the files in a folder on the path",
       InProfile({.file = kInheritedFile + L"(A;ID;0x1301bf;;;" + kOtherUser + L")",
                  .openvr = kInheritedFolder + L"(A;OICIID;0x1301bf;;;" + kOtherUser + L")",
                  .local = L"O:" + kUser + L"D:AI(A;OICI;0x1301bf;;;" + kOtherUser + L")" +
                           kInheritedFolderEntries}),
       kProfileChecked, "",
       "the registry file may be changed by the account or group S-1-5-21-1-2-3-1002 (write, "
       "append, delete), which an entry inherited from " +
           kLocal + " allows" + kReadAllTheSame + "icacls " + kLocal +
           " /remove:g *S-1-5-21-1-2-3-1002 mends that"},
      {"a broad group wins over another account",
       InProfile({.file = L"O:" + kOtherUser + L"D:" + kInheritedFileEntries,
                  .openvr = L"O:" + kUser + L"D:AI(A;;FA;;;AU)" + kInheritedFolderEntries}),
       kProfileChecked,
       "the folder " + kOpenvr +
           " on its path may be changed by Authenticated Users (delete entries, delete, change "
           "permissions, take ownership), which an entry of its own allows: icacls " +
           kOpenvr + " /remove:g *S-1-5-11 mends that",
       ""},
  };
}

// The groups of many users besides the five that the rule always knew, and the groups whose
// members may change anything anyway: an entry that lets each write the registry.
struct Group {
  std::wstring sid;
  std::string name;  // "" for a group whose entry refuses nothing
};

const std::wstring kTokenGroup = L"S-1-5-21-1-2-3-1105";
const std::wstring kPackage = L"S-1-15-2-1-2-3-4-5-6-7";

std::vector<Case> GroupCases() {
  const std::vector<Group> groups{
      {L"IU", "INTERACTIVE"},
      {L"S-1-2-0", "LOCAL"},
      {L"NU", "NETWORK"},
      {L"S-1-5-15", "This Organization"},
      {L"S-1-5-113", "Local account"},
      {L"S-1-5-114", "Local account and member of Administrators group"},
      {L"S-1-5-5-0-12345", "the logon session S-1-5-5-0-12345"},
      {L"PU", "Power Users"},
      {L"RD", "Remote Desktop Users"},
      {L"S-1-5-32-583", "the built-in group S-1-5-32-583"},
      {L"S-1-5-21-7-8-9-513", "Domain Users"},
      {L"S-1-5-21-7-8-9-530", "the domain group S-1-5-21-7-8-9-530"},
      {kTokenGroup, "the group S-1-5-21-1-2-3-1105"},
      {L"BA", ""},
      {L"BO", ""},
      {L"S-1-5-21-7-8-9-512", ""},
      {L"S-1-5-21-7-8-9-518", ""},
      {L"S-1-5-21-7-8-9-519", ""},
      {L"AC", ""},
      {kPackage, ""},
  };
  std::vector<Case> cases;
  for (const Group& group : groups) {
    const std::string text = openvr_api::platform::SidText(ParsedSid(group.sid).get());
    cases.push_back(
        {"write for " + text,
         InProfile(
             {.file = L"O:" + kUser + L"D:(A;;FW;;;" + group.sid + L")" + kInheritedFileEntries}),
         kProfileChecked,
         group.name.empty() ? ""
                            : "it may be changed by " + group.name +
                                  " (write, append), which an entry of its own allows: icacls " +
                                  kFile + " /remove:g *" + text + " mends that",
         "",
         true,
         {kTokenGroup}});
  }
  cases.push_back(
      {"a group that the token does not list is another account's",
       InProfile(
           {.file = L"O:" + kUser + L"D:(A;;FW;;;" + kTokenGroup + L")" + kInheritedFileEntries}),
       kProfileChecked, "",
       "the registry file may be changed by the account or group " +
           std::string("S-1-5-21-1-2-3-1105 (write, append), which an entry of its "
                       "own allows") +
           kReadAllTheSame + "icacls " + kFile + " /remove:g *S-1-5-21-1-2-3-1105 mends that"});
  return cases;
}

// Accounts and groups that a look-up names, beside their SIDs, which the icacls commands keep.
std::vector<Case> NamedCases() {
  return {
      {"a registry owned by another account that the look-up names",
       InProfile({.file = L"O:" + kNamedAccount + L"D:" + kInheritedFileEntries}), kProfileChecked,
       "",
       R"(the registry file is owned by the account "EXAMPLE\\alice" (S-1-5-21-1-2-3-1003))" +
           kReadAllTheSame + "icacls " + kFile + " /setowner *S-1-5-21-1-2-3-1001 mends that"},
      {"another account that the look-up names a group",
       InProfile(
           {.file = L"O:" + kUser + L"D:(A;;FW;;;" + kNamedGroup + L")" + kInheritedFileEntries}),
       kProfileChecked, "",
       R"(the registry file may be changed by the group "EXAMPLE\\VR Team" (S-1-5-21-1-2-3-1106) )"
       R"((write, append), which an entry of its own allows)" +
           kReadAllTheSame + "icacls " + kFile + " /remove:g *S-1-5-21-1-2-3-1106 mends that"},
      {"a built-in group that the look-up names",
       InProfile({.file = L"O:" + kUser + L"D:(A;;FW;;;" + kNamedBuiltInGroup + L")" +
                          kInheritedFileEntries}),
       kProfileChecked,
       R"(it may be changed by the built-in group "BUILTIN\\Event Log Readers" )"
       R"((S-1-5-32-573) (write, append), which an entry of its own allows: icacls )" +
           kFile + " /remove:g *S-1-5-32-573 mends that",
       ""},
      {"a named account's registry in a folder where a named group may add files",
       InProfile({.file = L"O:" + kNamedAccount + L"D:" + kInheritedFileEntries,
                  .openvr = L"O:" + kUser + L"D:AI(A;;0x2;;;" + kNamedBuiltInGroup + L")" +
                            kInheritedFolderEntries}),
       kProfileChecked,
       R"(it is owned by the account "EXAMPLE\\alice" (S-1-5-21-1-2-3-1003) in the folder )" +
           kOpenvr +
           R"(, where the built-in group "BUILTIN\\Event Log Readers" (S-1-5-32-573) may )"
           R"(add files (which an entry of its own allows), so anybody could have put it there: )"
           R"(if it is yours, icacls )" +
           kFile + " /setowner *S-1-5-21-1-2-3-1001 mends that",
       ""},
  };
}

// Conditional and object entries, which Wine's SDDL parser refuses.
std::vector<Case> EntryKindCases() {
  const std::string everyone_writes =
      "it may be changed by Everyone (write, append), which an entry of its own allows: icacls " +
      kFile + " /remove:g *S-1-1-0 mends that";
  const std::wstring file = L"O:" + kUser + L"D:" + kInheritedFileEntries;
  auto chain = [&file](std::vector<BinaryEntry> entries) {
    std::vector<Object> objects = InProfile({.file = file});
    objects[0].entries = std::move(entries);
    return objects;
  };
  const BinaryEntry allow{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_WRITE, L"WD"};
  return {
      {"a conditional entry allows as if its condition held",
       chain({{ACCESS_ALLOWED_CALLBACK_ACE_TYPE, FILE_GENERIC_WRITE, L"WD"}}), kProfileChecked,
       everyone_writes, ""},
      {"a conditional deny entry denies nothing",
       chain({{ACCESS_DENIED_CALLBACK_ACE_TYPE, FILE_GENERIC_WRITE, L"WD"}, allow}),
       kProfileChecked, everyone_writes, ""},
      {"an object entry without an object type is a plain one",
       chain({{ACCESS_ALLOWED_OBJECT_ACE_TYPE, FILE_GENERIC_WRITE, L"WD"}}), kProfileChecked,
       everyone_writes, ""},
      {"an object entry with an inherited object type only is a plain one",
       chain({{ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE, FILE_GENERIC_WRITE, L"WD",
               ACE_INHERITED_OBJECT_TYPE_PRESENT}}),
       kProfileChecked, everyone_writes, ""},
      {"an object deny entry without an object type denies",
       chain({{ACCESS_DENIED_OBJECT_ACE_TYPE, FILE_GENERIC_WRITE, L"WD"}, allow}), kProfileChecked,
       "", ""},
      {"an object entry for an object type applies to no file",
       chain(
           {{ACCESS_ALLOWED_OBJECT_ACE_TYPE, FILE_GENERIC_WRITE, L"WD", ACE_OBJECT_TYPE_PRESENT}}),
       kProfileChecked, "", ""},
  };
}

// Another account's file or folder where a group of many users may add one, which anybody could
// have put there; what cannot be looked at; a link on the way.
std::vector<Case> PlantedAndUnseenCases() {
  const std::wstring other_file = L"O:" + kOtherUser + L"D:" + kInheritedFileEntries;
  const std::wstring other_folder = L"O:" + kOtherUser + L"D:AI" + kInheritedFolderEntries;
  const std::string set_owner = " /setowner *S-1-5-21-1-2-3-1001 mends that";
  std::vector<Object> link_chain =
      InProfile({.openvr = L"O:" + kUser + L"D:(A;;FA;;;WD)" + kInheritedFolderEntries});
  link_chain[1].link = true;
  return {
      {"another account's registry in a folder where Everyone may add files",
       InProfile({.file = other_file,
                  .openvr = L"O:" + kUser + L"D:AI(A;;0x2;;;WD)" + kInheritedFolderEntries}),
       kProfileChecked,
       "it is owned by the account or group S-1-5-21-1-2-3-1002 in the folder " + kOpenvr +
           ", where Everyone may add files (which an entry of its own allows), so anybody "
           "could have put it there: if it is yours, icacls " +
           kFile + set_owner,
       ""},
      {"another account's registry in a folder where Everyone may add folders only",
       InProfile({.file = other_file,
                  .openvr = L"O:" + kUser + L"D:AI(A;;0x4;;;WD)" + kInheritedFolderEntries}),
       kProfileChecked, "",
       "the registry file is owned by the account or group S-1-5-21-1-2-3-1002" + kReadAllTheSame +
           "icacls " + kFile + set_owner},
      {"another account's folder in a folder where Everyone may add folders",
       InProfile({.openvr = other_folder,
                  .local = L"O:" + kUser + L"D:AI(A;;0x4;;;WD)" + kInheritedFolderEntries}),
       kProfileChecked,
       "the folder " + kOpenvr +
           " on its path is owned by the account or group S-1-5-21-1-2-3-1002 in the folder " +
           kLocal +
           ", where Everyone may add folders (which an entry of its own allows), so anybody "
           "could have put it there: if it is yours, icacls " +
           kOpenvr + set_owner,
       ""},
      {"another account's folder made at a drive root, where Authenticated Users may add folders",
       BelowDriveRoot(
           kInheritedFile, kInheritedFolder,
           L"O:" + kOtherUser + L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FA;;;" + kUser + L")"),
       kBelowDriveRootChecked,
       R"(the folder "C:\\VR" on its path is owned by the account or group )"
       R"(S-1-5-21-1-2-3-1002 in the folder "C:\\", where Authenticated Users may add folders )"
       R"((which an entry of its own allows), so anybody could have put it there: if it is )"
       R"(yours, icacls "C:\\VR")" +
           set_owner,
       ""},
      {"a folder on the path whose owner and DACL cannot be read",
       InProfile({.local = kUnreadable}), kProfileChecked,
       "the folder " + kLocal +
           " on its path cannot be looked at: its owner and permissions could not be read "
           "(" +
           kAccessDenied + "), so who else may change it is unknown: icacls " + kLocal +
           " /grant *S-1-5-21-1-2-3-1001:(RC), run by its owner or an administrator, mends that",
       ""},
      {"a folder above the profile folder that cannot be read is not checked",
       InProfile({.users = kUnreadable}), kProfileChecked, "", ""},
      {"a link on the path that Everyone may point elsewhere", link_chain, kProfileChecked,
       "the link " + kOpenvr +
           " on its path may be changed by Everyone (write, append, delete, change permissions, "
           "take ownership), which an entry of its own allows: icacls " +
           kOpenvr + " /remove:g *S-1-1-0 mends that",
       ""},
  };
}

// Descriptors that cannot be made out, as no system makes them: their owner or an entry may be
// anybody's. And another account's profile folder where who may add it cannot be told.
std::vector<Case> MalformedCases() {
  const std::string malformed =
      "it cannot be judged: its owner or access list cannot be made out, so who else may change it "
      "is unknown: keep the registry on an NTFS drive, or name the runtime with "
      "VR_OVERRIDE=<folder>";
  const std::wstring file = L"O:" + kUser + L"D:" + kInheritedFileEntries;
  auto broken = [&file](BrokenDescriptor how) {
    std::vector<Object> objects = InProfile({.file = file});
    objects[0].broken = how;
    return objects;
  };
  auto with_entry = [&file](BinaryEntry entry) {
    std::vector<Object> objects = InProfile({.file = file});
    objects[0].entries = {std::move(entry)};
    return objects;
  };
  using Broken = BinaryEntry::Broken;
  const std::wstring other_profile =
      L"O:" + kOtherUser + L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + kUser + L")";
  return {
      {"a registry without an owner", InProfile({.file = L"D:" + kInheritedFileEntries}),
       kProfileChecked, malformed, ""},
      {"an owner that is not a SID", broken(BrokenDescriptor::kOwnerNotASid), kProfileChecked,
       malformed, ""},
      {"a descriptor of an unknown revision, whose DACL cannot be read",
       broken(BrokenDescriptor::kUnknownRevision), kProfileChecked, malformed, ""},
      {"a DACL that counts more entries than it holds",
       broken(BrokenDescriptor::kMoreEntriesThanHeld), kProfileChecked, malformed, ""},
      {"a DACL whose last entry runs past its end", broken(BrokenDescriptor::kLastEntryPastTheList),
       kProfileChecked, malformed, ""},
      {"an entry whose SID is not one",
       with_entry({ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_WRITE, L"WD", 0, Broken::kSidNotValid}),
       kProfileChecked, malformed, ""},
      {"an entry that ends before its SID",
       with_entry({ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_WRITE, L"WD", 0, Broken::kEndsBeforeSid}),
       kProfileChecked, malformed, ""},
      {"an entry that ends within its SID",
       with_entry({ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_WRITE, L"WD", 0, Broken::kEndsWithinSid}),
       kProfileChecked, malformed, ""},
      {"an object entry that ends before its object flags",
       with_entry(
           {ACCESS_ALLOWED_OBJECT_ACE_TYPE, FILE_GENERIC_WRITE, L"WD", 0, Broken::kEndsBeforeSid}),
       kProfileChecked, malformed, ""},
      {"a group of many users says more than an entry that cannot be made out",
       [&file] {
         std::vector<Object> objects = InProfile({.file = file + L"(A;;FW;;;WD)"});
         objects[0].entries = {
             {ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_WRITE, L"WD", 0, Broken::kSidNotValid}};
         return objects;
       }(),
       kProfileChecked,
       "it may be changed by Everyone (write, append), which an entry of its own allows: icacls " +
           kFile + " /remove:g *S-1-1-0 mends that",
       ""},
      {"another account's profile folder in a folder that cannot be looked at",
       InProfile({.profile = other_profile, .users = kUnreadable}), kProfileChecked,
       R"(the folder "C:\\Users" on its path cannot be looked at: its owner and permissions )"
       R"(could not be read ()" +
           kAccessDenied +
           R"(), so who else may change it is unknown: icacls )"
           R"("C:\\Users" /grant *S-1-5-21-1-2-3-1001:(RC), run by its owner or an administrator, )"
           R"(mends that)",
       ""},
      {"another account's profile folder in a folder without an owner",
       InProfile({.profile = other_profile,
                  .users = L"D:P(A;OICIIO;GA;;;CO)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"
                           L"(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;WD)"}),
       kProfileChecked,
       R"(the folder "C:\\Users" on its path cannot be judged: its owner or access list cannot )"
       R"(be made out, so who else may change it is unknown: keep the registry on an NTFS drive, )"
       R"(or name the runtime with VR_OVERRIDE=<folder>)",
       ""},
  };
}

// A runtime folder, and whether a broad group may change what is in it.
struct FolderCase {
  const char* name;
  std::wstring sddl;
  bool broad_group_may_change;
};

std::vector<FolderCase> FolderCases() {
  return {
      {"a folder in a profile", kInheritedFolder, false},
      {"a folder made at a drive root", kBelowDriveRootFolder, true},
      {"Everyone may add files", kInheritedFolder + L"(A;;0x2;;;WD)", true},
      {"INTERACTIVE may add files", kInheritedFolder + L"(A;;0x2;;;IU)", true},
      {"Everyone's entry is inherit-only", kInheritedFolder + L"(A;OICIIO;FA;;;WD)", false},
      {"owned by Users", L"O:BUD:" + kInheritedFolderEntries, true},
      {"a NULL DACL", kNullDacl, true},
  };
}

UniqueLocal Parsed(const std::wstring& sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    std::fprintf(stderr, "cannot parse %ls: error %lu\n", sddl.c_str(), ::GetLastError());
    std::exit(2);
  }
  return UniqueLocal(descriptor, &::LocalFree);
}

// The bytes of an entry: its header, mask, the object flags and types of an object entry, and
// its SID.
std::vector<BYTE> EntryBytes(const BinaryEntry& entry) {
  const bool object = entry.type == ACCESS_ALLOWED_OBJECT_ACE_TYPE ||
                      entry.type == ACCESS_DENIED_OBJECT_ACE_TYPE ||
                      entry.type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;
  const UniqueLocal sid = ParsedSid(entry.sid);
  std::vector<BYTE> bytes(sizeof(ACE_HEADER));
  const auto append = [&bytes](const void* data, std::size_t size) {
    const auto* const first = static_cast<const BYTE*>(data);
    bytes.insert(bytes.end(), first, first + size);
  };
  append(&entry.mask, sizeof entry.mask);
  if (object) {
    append(&entry.object_flags, sizeof entry.object_flags);
    const GUID none{};
    for (const DWORD present :
         {DWORD{ACE_OBJECT_TYPE_PRESENT}, DWORD{ACE_INHERITED_OBJECT_TYPE_PRESENT}}) {
      if ((entry.object_flags & present) != 0) {
        append(&none, sizeof none);
      }
    }
  }
  const std::size_t sid_at = bytes.size();
  append(sid.get(), ::GetLengthSid(sid.get()));
  if (entry.broken == BinaryEntry::Broken::kSidNotValid) {
    bytes[sid_at] = SID_REVISION + 1;
  }
  const ACE_HEADER header{entry.type, 0, static_cast<WORD>(bytes.size())};
  std::memcpy(bytes.data(), &header, sizeof header);
  return bytes;
}

// A descriptor as a case gives it, and what it is made of.
struct Made {
  UniqueLocal parsed{nullptr, &::LocalFree};
  std::vector<DWORD> dacl{};  // DWORDs, as an ACL must be aligned so
  std::vector<DWORD> owner{};
  SECURITY_DESCRIPTOR absolute{};
  PSECURITY_DESCRIPTOR descriptor = nullptr;  // null when it cannot be read
};

// Shortens the size in the header of dacl's last entry as entry says, once the list is made: the
// system adds no entry to a list that holds a broken one.
void BreakLastEntry(PACL dacl, const BinaryEntry& entry) {
  void* last = nullptr;
  if (entry.broken == BinaryEntry::Broken::kNo ||
      entry.broken == BinaryEntry::Broken::kSidNotValid ||
      !::GetAce(dacl, dacl->AceCount - 1, &last)) {
    return;
  }
  auto* const header = static_cast<ACE_HEADER*>(last);
  header->AceSize = static_cast<WORD>(entry.broken == BinaryEntry::Broken::kEndsBeforeSid
                                          ? sizeof(ACE_HEADER) + sizeof(ACCESS_MASK)
                                          : header->AceSize - 4U);
}

// Breaks a made descriptor's owner, revision or DACL as object says.
void Break(const Object& object, PACL dacl, Made& made) {
  ACL_SIZE_INFORMATION size{};
  ::GetAclInformation(dacl, &size, sizeof size, AclSizeInformation);
  switch (object.broken) {
    case BrokenDescriptor::kNo:
      break;
    case BrokenDescriptor::kOwnerNotASid: {
      const PSID owner = made.absolute.Owner;
      made.owner.resize(::GetLengthSid(owner) / sizeof(DWORD));
      std::memcpy(made.owner.data(), owner, ::GetLengthSid(owner));
      *reinterpret_cast<BYTE*>(made.owner.data()) = SID_REVISION + 1;
      made.absolute.Owner = made.owner.data();
      break;
    }
    case BrokenDescriptor::kUnknownRevision:
      made.absolute.Revision = SECURITY_DESCRIPTOR_REVISION + 1;
      break;
    case BrokenDescriptor::kMoreEntriesThanHeld:
      dacl->AclSize = static_cast<WORD>(size.AclBytesInUse);
      ++dacl->AceCount;
      break;
    case BrokenDescriptor::kLastEntryPastTheList:
      dacl->AclSize = static_cast<WORD>(size.AclBytesInUse - 4);
      break;
  }
}

// The descriptor made again by hand, with the entries of object's own after those of the SDDL's
// DACL, broken as object says.
void AddEntries(const Object& object, Made& made) {
  const PACL parsed = openvr_api::platform::DaclOf(made.parsed.get()).value_or(nullptr);
  made.dacl.resize(1024);
  const auto dacl = reinterpret_cast<PACL>(made.dacl.data());
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  bool made_well = ::InitializeAcl(dacl, 4096, ACL_REVISION_DS) &&
                   ::GetSecurityDescriptorOwner(made.parsed.get(), &owner, &defaulted);
  for (DWORD i = 0; made_well && parsed != nullptr && i < parsed->AceCount; ++i) {
    void* entry = nullptr;
    made_well =
        ::GetAce(parsed, i, &entry) && ::AddAce(dacl, ACL_REVISION_DS, MAXDWORD, entry,
                                                static_cast<const ACE_HEADER*>(entry)->AceSize);
  }
  for (const BinaryEntry& entry : object.entries) {
    std::vector<BYTE> bytes = EntryBytes(entry);
    made_well = made_well && ::AddAce(dacl, ACL_REVISION_DS, MAXDWORD, bytes.data(),
                                      static_cast<DWORD>(bytes.size()));
  }
  made_well = made_well &&
              ::InitializeSecurityDescriptor(&made.absolute, SECURITY_DESCRIPTOR_REVISION) &&
              ::SetSecurityDescriptorOwner(&made.absolute, owner, FALSE) &&
              ::SetSecurityDescriptorDacl(&made.absolute, TRUE, dacl, FALSE);
  if (!made_well) {
    std::fprintf(stderr, "cannot make the entries of %s: error %lu\n", object.path.c_str(),
                 ::GetLastError());
    std::exit(2);
  }
  if (!object.entries.empty()) {
    BreakLastEntry(dacl, object.entries.back());
  }
  Break(object, dacl, made);
  made.descriptor = &made.absolute;
}

std::unique_ptr<Made> Descriptor(const Object& object) {
  auto made = std::make_unique<Made>();
  if (object.sddl == kUnreadable) {
    return made;
  }
  if (object.sddl == kNullDacl) {
    made->parsed.reset(::LocalAlloc(LPTR, sizeof(SECURITY_DESCRIPTOR)));
    if (!made->parsed ||
        !::InitializeSecurityDescriptor(made->parsed.get(), SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(made->parsed.get(), TRUE, nullptr, FALSE)) {
      std::fprintf(stderr, "cannot make a NULL DACL: error %lu\n", ::GetLastError());
      std::exit(2);
    }
    made->descriptor = made->parsed.get();
    return made;
  }
  made->parsed = Parsed(object.sddl);
  made->descriptor = made->parsed.get();
  if (!object.entries.empty() || object.broken != BrokenDescriptor::kNo) {
    AddEntries(object, *made);
  }
  return made;
}

bool Expect(const std::string& name, const char* what, const std::string& expected,
            const std::string& actual) {
  if (expected == actual) {
    return true;
  }
  std::printf("FAIL: %s: %s\n  expected: %s\n  actual:   %s\n", name.c_str(), what,
              expected.c_str(), actual.c_str());
  return false;
}

// The words of the judgement's refusals, one a line.
std::string RefusalsInWords(const Judgement& judgement) {
  std::string words;
  for (const openvr_api::platform::Exposure& refusal : judgement.refusals) {
    words += (words.empty() ? "" : "\n") + openvr_api::ExposureInWords(refusal, NamesOfTheTable);
  }
  return words;
}

PSID Sid(const std::wstring& text, std::vector<UniqueLocal>& owners) {
  return owners.emplace_back(ParsedSid(text)).get();
}

// A descriptor of the test's own, which the walk's object only borrows.
SecurityDescriptor Borrowed(PSECURITY_DESCRIPTOR descriptor) {
  return SecurityDescriptor(descriptor, [](void*) {});
}

// The rule on a case's chain, as the walk gives it: from the top folder down, each in the one
// before it, to the registry, which is the walk's last object.
bool Passes(const Case& test, PSID user) {
  std::vector<std::unique_ptr<Made>> descriptors;
  PathWalk walk{.objects = {}, .end = {.reached = true}};
  for (std::size_t i = test.chain.size(); i-- > 0;) {
    const Object& object = test.chain[i];
    descriptors.push_back(Descriptor(object));
    walk.objects.push_back(
        {.path = LR"(\\?\)" + std::wstring(object.path.begin(), object.path.end()),
         .handle = OwnHandle(nullptr),
         .directory = i != 0,
         .link = i != 0 && object.link,
         .parent = walk.objects.empty() ? std::nullopt
                                        : std::optional<std::size_t>(walk.objects.size() - 1),
         .judged = i < test.checked,
         .descriptor = Borrowed(descriptors.back()->descriptor),
         .unreadable = SystemError{ERROR_ACCESS_DENIED},
         .drive_keeps_permissions = test.drive_keeps_permissions});
  }
  std::vector<UniqueLocal> owners;
  std::vector<SID_AND_ATTRIBUTES> groups;
  for (const std::wstring& group : test.token_groups) {
    groups.push_back({.Sid = Sid(group, owners), .Attributes = 0});
  }
  const Judgement trust =
      JudgeWalk(walk, Accounts{.user = user, .token_groups = groups}, SystemError{});
  const bool distrust = Expect(test.name, "distrust", test.distrust, RefusalsInWords(trust));
  return Expect(test.name, "warning", test.warning,
                trust.warning ? openvr_api::WarningInWords(*trust.warning, NamesOfTheTable) : "") &&
         distrust;
}

// A walk that reached the registry, C:\VR\openvr\openvrpaths.vrpath, with nothing on its way:
// the rule's judgement of the file alone.
PathWalk RegistryAlone() {
  PathWalk walk{.objects = {}, .end = {.reached = true}};
  walk.objects.push_back({.path = LR"(\\?\C:\VR\openvr\openvrpaths.vrpath)",
                          .handle = OwnHandle(nullptr),
                          .directory = false,
                          .link = false,
                          .parent = std::nullopt,
                          .judged = true});
  return walk;
}

// A registry that the walk reached is refused when the process's user and groups could not be
// read: nobody's rights can be told from the user's then.
bool RefusedWithoutTheUser() {
  PathWalk walk = RegistryAlone();
  const Judgement trust = JudgeWalk(walk, std::nullopt, SystemError{ERROR_ACCESS_DENIED});
  return Expect("no user and groups", "distrust",
                "it cannot be judged: this program's user and groups could not be read (" +
                    kAccessDenied +
                    "), so who else may change it is unknown: name the runtime with "
                    "VR_OVERRIDE=<folder>",
                RefusalsInWords(trust));
}

// The system's look-up names this process's own account (taken here for another's) as
// GetUserNameExW does, "DOMAIN\user", with its SID beside the name.
bool OwnAccountNamed() {
  openvr_api::platform::SystemError error{};
  const std::optional<openvr_api::platform::ProcessToken> token =
      openvr_api::platform::ProcessToken::Read(error);
  std::wstring name(512, L'\0');
  auto size = static_cast<ULONG>(name.size());
  if (!token || !::GetUserNameExW(NameSamCompatible, name.data(), &size)) {
    std::printf("FAIL: this process's account cannot be read: error %lu\n", ::GetLastError());
    return false;
  }
  name.resize(size);
  const PSID own = token->accounts().user;
  const std::string sid = openvr_api::platform::SidText(own);
  std::string quoted;
  for (const char c : openvr_api::platform::ToUtf8(name).value_or("?")) {
    quoted += c == '\\' ? std::string(R"(\\)") : std::string(1, c);
  }
  PathWalk walk = RegistryAlone();
  std::vector<UniqueLocal> owners;
  const std::unique_ptr<Made> made = Descriptor(
      {.path = "registry",
       .sddl = L"O:" + std::wstring(sid.begin(), sid.end()) + L"D:" + kInheritedFileEntries});
  walk.objects.back().descriptor = Borrowed(made->descriptor);
  const Judgement trust = JudgeWalk(walk, Accounts{.user = Sid(kUser, owners)}, SystemError{});
  return Expect("this process's own account", "warning",
                "the registry file is owned by the account \"" + quoted + "\" (" + sid + ")" +
                    kReadAllTheSame +
                    R"(icacls "C:\\VR\\openvr\\openvrpaths.vrpath" /setowner *S-1-5-21-1-2-3-1001 )"
                    R"(mends that)",
                trust.warning ? openvr_api::WarningInWords(*trust.warning) : "");
}

}  // namespace

int main() {
  std::vector<UniqueLocal> owners;
  const PSID user = Sid(kUser, owners);
  bool passed = true;
  for (const auto& cases : {Cases(), GroupCases(), NamedCases(), EntryKindCases(),
                            PlantedAndUnseenCases(), MalformedCases()}) {
    for (const Case& test : cases) {
      passed = Passes(test, user) && passed;
    }
  }
  for (const FolderCase& test : FolderCases()) {
    const std::unique_ptr<Made> made = Descriptor({.path = test.name, .sddl = test.sddl});
    passed = Expect(test.name, "a broad group may change the runtime folder",
                    test.broad_group_may_change ? "yes" : "no",
                    BroadGroupMayChangeFolder(made->descriptor, {.user = user}) ? "yes" : "no") &&
             passed;
  }
  passed = RefusedWithoutTheUser() && passed;
  passed = OwnAccountNamed() && passed;
  return passed ? 0 : 1;
}

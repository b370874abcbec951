// The rule on who else may change the registry, as a function of security descriptors written
// in SDDL: Wine keeps no such descriptor on a file, but its advapi32 parses them. Each case is a
// registry file and the folders above it, with what the trace must say. Prints each failure and
// exits with 1 when there is one.
#include <windows.h>
// windows.h first: sddl.h depends on it.
#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "file_trust_windows.h"

namespace {

using openvr_api::platform::BroadGroupMayChangeFolder;
using openvr_api::platform::FileTrust;
using openvr_api::platform::JudgeRegistry;
using openvr_api::platform::SecuredObject;

const std::wstring kUser = L"S-1-5-21-1-2-3-1001";
const std::wstring kOtherUser = L"S-1-5-21-1-2-3-1002";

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

struct Object {
  std::string path;
  std::wstring sddl;
  bool drive_root = false;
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
          {R"(C:\)", kDriveRoot, true}};
}

// The registry in a folder made at a drive root, all of which is checked.
std::vector<Object> BelowDriveRoot(const std::wstring& file, const std::wstring& openvr,
                                   const std::wstring& vr) {
  return {{R"(C:\VR\openvr\openvrpaths.vrpath)", file},
          {R"(C:\VR\openvr)", openvr},
          {R"(C:\VR)", vr},
          {R"(C:\)", kDriveRoot, true}};
}
constexpr std::size_t kBelowDriveRootChecked = 4;

struct Case {
  const char* name;
  std::vector<Object> chain;
  std::size_t checked;
  std::string distrust;
  std::string warning;
  bool drive_keeps_permissions = true;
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
      {"Everyone's entry is inherit-only", kInheritedFolder + L"(A;OICIIO;FA;;;WD)", false},
      {"owned by Users", L"O:BUD:" + kInheritedFolderEntries, true},
      {"a NULL DACL", kNullDacl, true},
  };
}

using UniqueLocal = std::unique_ptr<void, decltype(&::LocalFree)>;

UniqueLocal Descriptor(const std::wstring& sddl) {
  if (sddl == kNullDacl) {
    UniqueLocal descriptor(::LocalAlloc(LPTR, sizeof(SECURITY_DESCRIPTOR)), &::LocalFree);
    if (!descriptor ||
        !::InitializeSecurityDescriptor(descriptor.get(), SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(descriptor.get(), TRUE, nullptr, FALSE)) {
      std::fprintf(stderr, "cannot make a NULL DACL: error %lu\n", ::GetLastError());
      std::exit(2);
    }
    return descriptor;
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    std::fprintf(stderr, "cannot parse %ls: error %lu\n", sddl.c_str(), ::GetLastError());
    std::exit(2);
  }
  return UniqueLocal(descriptor, &::LocalFree);
}

bool Expect(const char* name, const char* what, const std::string& expected,
            const std::string& actual) {
  if (expected == actual) {
    return true;
  }
  std::printf("FAIL: %s: %s\n  expected: %s\n  actual:   %s\n", name, what, expected.c_str(),
              actual.c_str());
  return false;
}

}  // namespace

int main() {
  PSID user = nullptr;
  if (!::ConvertStringSidToSidW(kUser.c_str(), &user)) {
    std::fprintf(stderr, "cannot parse the user's SID: error %lu\n", ::GetLastError());
    return 2;
  }
  const UniqueLocal user_owner(user, &::LocalFree);
  bool passed = true;
  for (const Case& test : Cases()) {
    std::vector<UniqueLocal> descriptors;
    std::vector<SecuredObject> chain;
    for (const Object& object : test.chain) {
      descriptors.push_back(Descriptor(object.sddl));
      chain.push_back({object.path, descriptors.back().get(), object.drive_root});
    }
    const FileTrust trust =
        JudgeRegistry(chain, {.checked = test.checked,
                              .user = user,
                              .drive_keeps_permissions = test.drive_keeps_permissions});
    passed = Expect(test.name, "distrust", test.distrust, trust.distrust) && passed;
    passed = Expect(test.name, "warning", test.warning, trust.warning) && passed;
  }
  for (const FolderCase& test : FolderCases()) {
    const UniqueLocal descriptor = Descriptor(test.sddl);
    passed = Expect(test.name, "a broad group may change the runtime folder",
                    test.broad_group_may_change ? "yes" : "no",
                    BroadGroupMayChangeFolder(descriptor.get()) ? "yes" : "no") &&
             passed;
  }
  return passed ? 0 : 1;
}

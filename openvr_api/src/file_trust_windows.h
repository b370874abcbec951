// Whether a file that the library reads may be changed by others than this user and the system's
// own accounts: whoever can change the registry chooses the runtime that launchers start.
// Windows only.
#ifndef OPENVR_API_FILE_TRUST_WINDOWS_H
#define OPENVR_API_FILE_TRUST_WINDOWS_H

#include <windows.h>

#include <cstddef>
#include <span>
#include <string>

namespace openvr_api::platform {

// A file or folder as the rule sees it.
struct SecuredObject {
  std::string path;                 // as a user writes it: C:\Users\alice, \\server\share\x
  PSECURITY_DESCRIPTOR descriptor;  // its owner and DACL; null when they could not be read
  bool drive_root;                  // C:\ or \\server\share\, whose entries are the system's
};

// What the rule says of a registry file.
struct FileTrust {
  std::string distrust;  // who else may change it and the command that mends it; "" if nobody
  std::string warning;   // a line for the trace when only another account may: it is still read
};

// How the chain is judged: how many of its objects are checked (the folders beyond are looked at
// only to tell where an inherited entry is set), the process's user, and whether the drive keeps
// permissions at all.
struct Judged {
  std::size_t checked;
  PSID user;
  bool drive_keeps_permissions = true;
};

// The rule on the registry file (chain[0]) and the folders above it (chain[1], ...). A broad group
// (Everyone, Authenticated Users, Users, Guests, ANONYMOUS LOGON) that owns one of them, or may
// change the file or replace it through a folder, distrusts it: anybody could choose the runtime.
// Another account gives a warning only, as it may well be the same person's.
FileTrust JudgeRegistry(std::span<const SecuredObject> chain, const Judged& judged);

// Whether a broad group may change what is in a folder (add, delete or re-permission entries),
// delete or re-permission it, or owns it.
bool BroadGroupMayChangeFolder(PSECURITY_DESCRIPTOR folder);

// The rule on an open file and the folders from its own up to the profile folder, or up to the
// drive root for a file outside the profile, as the system finds them (links followed). A folder
// whose owner and DACL this user may not read is passed over.
FileTrust TrustOfOpenFile(HANDLE file);

// BroadGroupMayChangeFolder for an open folder; false when its DACL cannot be read.
bool BroadGroupMayChangeOpenFolder(HANDLE folder);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_FILE_TRUST_WINDOWS_H

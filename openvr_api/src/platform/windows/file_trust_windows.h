// Whether a file that the library reads may be changed by others than this user and the system's
// own accounts (why that matters: exposure.h). Windows only.
#ifndef OPENVR_API_FILE_TRUST_WINDOWS_H
#define OPENVR_API_FILE_TRUST_WINDOWS_H

#include <windows.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "platform/exposure.h"
#include "platform/platform.h"
#include "platform/windows/path_walk_windows.h"
#include "platform/windows/sid_kinds_windows.h"

namespace openvr_api::platform {

// A file, folder or link as the rule sees it.
struct SecuredObject {
  using Role = Exposure::Place;     // kRegistry, kFolder or kLink
  std::string path;                 // as a user writes it: C:\Users\alice, \\server\share\x
  PSECURITY_DESCRIPTOR descriptor;  // its owner and DACL; null when they could not be read
  SystemError unreadable{};         // why they could not
  Role role = Role::kFolder;
  bool directory = true;
  std::optional<std::size_t> parent{};  // its folder, in this list; none for a drive root
  bool judged = true;                   // whether the rule judges it, or looks at it only to
                                        // tell where an inherited entry is set
  bool drive_keeps_permissions = true;  // false on FAT and exFAT drives
};

// The rule on the registry (objects[0]) and the folders and links on its way, looked at in the
// order given. A group of many users that owns one of them, or may change the file or a link,
// or replace them through a folder, distrusts it: anybody could choose the runtime. So does an
// object that cannot be looked at or whose owner or DACL cannot be made out, and one that another
// account owns in a folder where a group of many users may add it, or whose folder cannot be
// looked at or made out: the refusal that says most is kept. Another account gives a warning
// only, as it may well be the same person's.
Judgement JudgeRegistry(std::span<const SecuredObject> objects, const Accounts& accounts);

// OthersMayChange's rule on Windows, for a folder's owner and DACL.
bool BroadGroupMayChangeFolder(PSECURITY_DESCRIPTOR folder, const Accounts& accounts);

// The rule on a registry that walk reached, for the process's user and groups; refused when those
// could not be read (nullopt, with why in no_accounts), as nobody's rights can be told from the
// user's then.
Judgement TrustOfWalk(const PathWalk& walk, const std::optional<Accounts>& accounts,
                      SystemError no_accounts);

// BroadGroupMayChangeFolder for an open folder; false when its owner and DACL, or the process's
// token, cannot be read, or they cannot be made out.
bool BroadGroupMayChangeOpenFolder(HANDLE folder);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_FILE_TRUST_WINDOWS_H

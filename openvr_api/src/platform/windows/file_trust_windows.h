// Whether a file that the library reads may be changed by others than this user and the system's
// own accounts (why that matters: exposure.h): what the rule reads of each object that the walk of
// the registry's path opened, and the rule itself, on the walk. Windows only.
#ifndef OPENVR_API_FILE_TRUST_WINDOWS_H
#define OPENVR_API_FILE_TRUST_WINDOWS_H

#include <windows.h>

#include <optional>

#include "platform/exposure.h"
#include "platform/platform.h"
#include "platform/windows/path_walk_windows.h"
#include "platform/windows/sid_kinds_windows.h"

namespace openvr_api::platform {

// Reads into object, through its handle, what the rule needs of it: its owner and DACL, and for a
// NULL DACL whether its drive keeps permissions at all.
void ReadFacts(WalkedObject& object);

// The rule on a registry that walk reached (objects.back()) and the folders and links on its way
// that the walk marked, the file first, back to the walk's start, for the process's user and
// groups. A group of many users that owns one of them, or may change the file or a link, or
// replace them through a folder, distrusts it: anybody could choose the runtime. So does an object
// that cannot be looked at or whose owner or DACL cannot be made out, and one that another account
// owns in a folder where a group of many users may add it, or whose folder cannot be looked at or
// made out: the refusal that says most is kept. Another account gives a warning only, as it may
// well be the same person's. Refused when the user and groups could not be read (nullopt, with why
// in no_accounts), as nobody's rights can be told from the user's then.
Judgement JudgeWalk(const PathWalk& walk, const std::optional<Accounts>& accounts,
                    SystemError no_accounts);

// OthersMayChange's rule on Windows, for a folder's owner and DACL.
bool BroadGroupMayChangeFolder(PSECURITY_DESCRIPTOR folder, const Accounts& accounts);

// BroadGroupMayChangeFolder for an open folder; false when its owner and DACL, or the process's
// token, cannot be read, or they cannot be made out.
bool BroadGroupMayChangeOpenFolder(HANDLE folder);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_FILE_TRUST_WINDOWS_H

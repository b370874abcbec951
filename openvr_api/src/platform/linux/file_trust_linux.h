// Whether a file, folder or link that the walk of the registry's path opened lets users other than
// the process's own (and root) change it (why that matters: exposure.h): what the rule reads of
// each object while the walk holds it, and the rule itself, on the walk. Linux only.
#ifndef OPENVR_API_FILE_TRUST_LINUX_H
#define OPENVR_API_FILE_TRUST_LINUX_H

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>

#include "platform/exposure.h"
#include "platform/linux/path_walk_linux.h"

namespace openvr_api::platform {

// Whether a folder has the sticky bit (as /tmp), so that only owners remove or rename its files,
// whoever else may write it.
inline bool IsStickyFolder(const struct stat& status) {
  return S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
}

// Whether every user may change what is in a file or folder: write permission for others, but
// for a sticky folder.
inline bool MayBeWrittenByOthers(const struct stat& status) {
  return (status.st_mode & S_IWOTH) != 0 && !IsStickyFolder(status);
}

// Reads into object, through descriptor (path-only for a folder or link, open for reading for a
// file), what the rule may need of it for user: its ACL, and its file system.
void ReadFacts(int descriptor, WalkedObject& object, uid_t user);

// Why somebody untrusted may change an object that walk marked, if anybody may, for user (this
// process's), home being the home folder's status: each refuses the registry, the end of the walk
// first, back to its start.
// Whether the owner or a group of an object is trusted may need the password and group databases,
// which are read here, once each, when first needed.
Judgement JudgeWalk(const PathWalk& walk, uid_t user, const std::optional<struct stat>& home);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_FILE_TRUST_LINUX_H

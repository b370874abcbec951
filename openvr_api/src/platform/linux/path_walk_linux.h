// Opening a file by walking its path one name at a time from the root, as systemd's chase() does:
// each name is opened relative to its folder's descriptor without following links, and the walk
// reads each link and follows it itself, so that what the trust rule judges is what is opened.
// Linux only.
#ifndef OPENVR_API_PATH_WALK_LINUX_H
#define OPENVR_API_PATH_WALK_LINUX_H

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exposure.h"
#include "platform/linux/file_descriptor_linux.h"
#include "platform/platform.h"

namespace openvr_api::platform {

// Who besides the owner may write an object by its access ACL (or, without one, by its mode's
// group bits), as read through its descriptor.
struct AclWriters {
  bool readable = true;          // false: this user may not read the ACL
  bool shown = true;             // false: the file system shows this system no ACL
  bool group = false;            // the owning group
  std::optional<Party> named{};  // a user or group that an entry names; kSomebody: one too large
};

// A file, folder or link met on the way, with what the trust rule reads of it through its
// descriptor while it is open (ReadFacts).
struct WalkedObject {
  using Place = PlaceOnTheWay;
  Place place;
  std::string path;  // the registry's as given; the others' with links resolved
  struct stat status;
  // User ID 65534 may not own it: a user namespace shows so an owner that it hides.
  bool overflow_owner_refused;
  bool in_sticky_folder = false;  // kLink: its folder has the sticky bit
  AclWriters acl{};               // read only when the mode lets a group write
  // As Exposure::mounted; looked at only for an object that others may change or that is not this
  // user's or root's.
  std::optional<std::string_view> mounted{};
  bool judged = false;  // whether the trust rule judges it
};

// How a walk ended: at what the path names, or short of it.
struct WalkEnd {
  bool reached = false;        // PathWalk::file is what the path names
  SystemError error{};         // when not: why
  bool missing = false;        // when not: a name on the way, or the file, does not exist
  std::string failed_at{};     // when not missing: the folder or link on the way at which a step
                               // failed; "" when the file itself could not be opened
  bool search_denied = false;  // and this user may not look names up in failed_at
};

struct PathWalk {
  std::vector<WalkedObject> objects{};  // in the order they were opened
  WalkEnd end{};
  FileDescriptor file{};  // when reached: open for reading if it is a regular file, else path-only
  struct stat status {};  // when reached: the file's
};

// Walks the absolute path to its file and opens it. Where trust is required, the walk reads the
// rule's facts of every object it opens (ReadFacts) and marks the ones the rule judges: the file,
// each link and what it leads to, and the folders from each of them up to the home folder (home,
// its status with links followed), or the root when the home folder is not on the way; each
// object once, by device and inode; also when the file is missing. The walk holds one folder open
// at a time, and at most one object in it besides: a caller with two free descriptors can walk.
PathWalk WalkPath(const std::string& path, Trust trust, const std::optional<struct stat>& home);

// Whether an errno value means PathType::missing.
inline bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// Where the link at name in folder (a descriptor, or AT_FDCWD) points; nullopt, with errno set,
// when it cannot be read, is empty, or does not fit in PATH_MAX bytes.
std::optional<std::string> ReadLink(int folder, const char* name);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_PATH_WALK_LINUX_H

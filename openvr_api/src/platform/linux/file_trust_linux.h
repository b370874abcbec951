// Whether a file, folder or link that the library opened on the registry's way lets users other
// than the process's own (and root) change it (why that matters: exposure.h). Linux only.
#ifndef OPENVR_API_FILE_TRUST_LINUX_H
#define OPENVR_API_FILE_TRUST_LINUX_H

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/exposure.h"
#include "platform/linux/user_database_linux.h"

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

// Who besides the owner may write an object by its access ACL (or, without one, by its mode's
// group bits), as read through its descriptor.
struct AclWriters {
  bool readable = true;          // false: this user may not read the ACL
  bool group = false;            // the owning group
  std::optional<Party> named{};  // a user or group that an entry names; kSomebody: one too large
};

// An object on the registry's way, as the walk found it through its descriptor.
struct ObjectOnTheWay {
  using Place = Exposure::Place;
  Place place;
  std::string path;  // the registry's as given; the others' with links resolved
  struct stat status;
  bool strict;  // user ID 65534 may not own it: a user namespace may hide its owner
  bool in_sticky_folder = false;  // kLink: its folder has the sticky bit
  AclWriters acl{};               // read only when the mode lets a group write
  // As Exposure::mounted; looked at only for an object that others may change or that is not this
  // user's or root's.
  std::optional<std::string_view> mounted{};
};

// The object that descriptor (path-only for a folder or link, open for reading for a file) is
// open on: its ACL and its file system are read where the judgement of user's trust may need
// them.
ObjectOnTheWay Examine(int descriptor, ObjectOnTheWay found, uid_t user);

// What every judgement of one walk shares: who this user is, the home folder, and what was
// looked up in the databases, once, when first needed; a look-up that failed is not kept, and is
// made again where it is needed again.
struct TrustContext {
  uid_t user;
  std::optional<struct stat> home;  // symbolic links followed
  std::optional<std::optional<InvokingUser>> invoker{};
  std::map<std::pair<gid_t, uid_t>, GroupSharing> sharing{};
};

// Adds to exposures why somebody untrusted may change the object, if anybody may.
void JudgeObject(const ObjectOnTheWay& object, TrustContext& context,
                 std::vector<Exposure>& exposures);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_FILE_TRUST_LINUX_H

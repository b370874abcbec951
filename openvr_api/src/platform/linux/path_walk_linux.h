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
#include <vector>

#include "platform/linux/file_descriptor_linux.h"
#include "platform/linux/file_trust_linux.h"
#include "platform/platform.h"

namespace openvr_api::platform {

// What the walk to a file found.
struct WalkedFile {
  // Why there is no file: a step failed (kUnreadable), or a name on the way, or the file, does not
  // exist (kMissing, or kUntrusted when an object on the way is not trusted).
  std::optional<FileRead> ended{};
  FileDescriptor file{};  // open for reading if it is a regular file, else path-only
  struct stat status {};
  std::vector<Exposure> exposures{};  // when judged: what lets others change an object on the way
};

// Walks the absolute path to its file and opens it. With judge, every object the path passes
// through is judged as it was opened (the file, each link and what it leads to, and the folders
// from each of them up to the home folder, or the root outside it), also when the file is
// missing. The home folder (HomeFolder) is recognised by its device and inode, links followed.
WalkedFile OpenByWalking(const std::string& path, bool judge);

// Whether an errno value means PathType::missing.
inline bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// Where the link at name in folder (a descriptor, or AT_FDCWD) points; nullopt, with errno set,
// when it cannot be read, is empty, or does not fit in PATH_MAX bytes.
std::optional<std::string> ReadLink(int folder, const char* name);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_PATH_WALK_LINUX_H

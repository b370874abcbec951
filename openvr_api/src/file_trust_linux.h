// Whether a file that the library reads may be changed by users other than the process's own:
// whoever can change the registry chooses the runtime that launchers start. Linux only.
#ifndef OPENVR_API_FILE_TRUST_LINUX_H
#define OPENVR_API_FILE_TRUST_LINUX_H

#include <sys/stat.h>

#include <optional>
#include <string>

namespace openvr_api::platform {

// Whether every user may change what is in a file or folder: write permission for others, but
// for a folder with the sticky bit (as /tmp), where only owners remove or rename files.
inline bool MayBeWrittenByOthers(const struct stat& status) {
  return (status.st_mode & S_IWOTH) != 0 &&
         !(S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX));
}

// Why a user other than the process's own, root (or root as a user namespace shows it) and, for
// root started through sudo, the user who ran sudo, may change the file that status describes
// and path names, or a folder from the one it is in (symbolic links followed) up
// to the home folder, or to the root for a file outside it: who that is, and the command that
// mends it. nullopt when nobody may. A folder or file that its group may write is trusted unless
// it has an access ACL: proving the group private would cost a look-up in the group database.
std::optional<std::string> WhoElseMayChange(const struct stat& status, const std::string& path);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_FILE_TRUST_LINUX_H

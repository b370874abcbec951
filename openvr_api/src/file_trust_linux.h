// Whether a file that the library reads may be changed by users other than the process's own:
// whoever can change the registry chooses the runtime that launchers start. Linux only.
#ifndef OPENVR_API_FILE_TRUST_LINUX_H
#define OPENVR_API_FILE_TRUST_LINUX_H

#include <sys/stat.h>

#include <string>
#include <vector>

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

// Who besides this user and root may change the registry at path, a line for each file or folder
// at fault with what mends it: "it may be changed by any user (mode 0666): chmod o-w "<path>"
// mends that". Empty when nobody may. The file, every folder its path passes through as written
// up to the home folder (or the root, outside it), and what each link on the way leads to are
// looked at; a link's own mode means nothing.
std::vector<std::string> WhoElseMayChange(const std::string& path);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_FILE_TRUST_LINUX_H

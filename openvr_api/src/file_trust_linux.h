// Whether a file that the library reads may be changed by users other than the process's own:
// whoever can change the registry chooses the runtime that launchers start. Linux only.
#ifndef OPENVR_API_FILE_TRUST_LINUX_H
#define OPENVR_API_FILE_TRUST_LINUX_H

#include <sys/stat.h>

#include <string>
#include <vector>

namespace openvr_api::platform {

// Whether every user may change what is in a file or folder: write permission for others, but
// for a folder with the sticky bit (as /tmp), where only owners remove or rename files.
inline bool MayBeWrittenByOthers(const struct stat& status) {
  return (status.st_mode & S_IWOTH) != 0 &&
         !(S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX));
}

// Who besides the trusted users may change the registry at path (in its folder in the
// configuration folder), one line for each file or folder, with the command that mends it:
// "it may be changed by any user (mode 0666): chmod o-w "<path>" mends that". Empty when nobody
// may. Looked at: the file and every folder its path passes through as written, up to the home
// folder (or to the root, outside it), and what each symbolic link on the way leads to, with
// its folders; a link's own mode means nothing.
//
// Trusted are this user, root and, for root started through sudo, pkexec or doas, the user who
// did so. Above the configuration folder, user ID 65534 is trusted too: a user namespace shows
// root (and every user it does not map) so. Nobody else may write: not others (but for a folder
// with the sticky bit, as /tmp), nor a user or group through an ACL, nor the group, unless it
// is its owner's private group (or the folder is sticky).
std::vector<std::string> WhoElseMayChange(const std::string& path);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_FILE_TRUST_LINUX_H

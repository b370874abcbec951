// Flatpak keeps each installed version of an application in a deployment folder of its own,
// .../app/<id>/<arch>/<branch>/<commit>/files, and links .../<branch>/active to the current one;
// an update removes the folder of the version before it.
#ifndef OPENVR_API_FLATPAK_DEPLOYMENT_LINUX_H
#define OPENVR_API_FLATPAK_DEPLOYMENT_LINUX_H

#include <optional>
#include <string>
#include <string_view>

namespace openvr_api {

// When path lies in the files of a deployment, the same path in the active one's
// (".../<branch>/active/files/..."); otherwise nullopt. Only the text is looked at.
std::optional<std::string> PathInActiveDeployment(std::string_view path);

}  // namespace openvr_api

#endif  // OPENVR_API_FLATPAK_DEPLOYMENT_LINUX_H

// Which folder holds the current user's per-application settings.
#ifndef OPENVR_API_CONFIG_FOLDER_H
#define OPENVR_API_CONFIG_FOLDER_H

#include <optional>
#include <string>
#include <string_view>

#include "trace/trace.h"

namespace openvr_api {

// The folder, and where it came from: a variable's name, or the fallback's source.
struct ConfigFolder {
  std::string path;
  std::string_view source;
};

// The first of the platform's variables that names an absolute folder, else the platform's
// fallback; nullopt when there is none. An empty or relative value is passed over: a relative
// one would make the answer depend on the working directory. The trace says why each variable
// passed over was, and why there is no folder.
std::optional<ConfigFolder> UserConfigFolder(const Trace& trace);

}  // namespace openvr_api

#endif  // OPENVR_API_CONFIG_FOLDER_H

// The sandbox this process runs in, whose configuration folder is its own. Only the trace uses it.
#ifndef OPENVR_API_SANDBOX_H
#define OPENVR_API_SANDBOX_H

#include <string>
#include <string_view>

namespace openvr_api {

// A Flatpak application's sandbox (when /.flatpak-info exists) or a snap's (when SNAP_NAME is set
// and HOME is SNAP_USER_DATA).
struct Sandbox {
  enum class Kind { kNone, kFlatpak, kSnap };
  Kind kind = Kind::kNone;
  std::string application{};
  bool sees_user_registry = false;  // Flatpak: its filesystems grant the user's ~/.config/openvr
};

// "Flatpak application" or "snap", for the trace.
std::string_view SandboxInWords(Sandbox::Kind kind);

// Looks at /.flatpak-info and the environment: to be asked once per call.
Sandbox SandboxOfThisProcess();

}  // namespace openvr_api

#endif  // OPENVR_API_SANDBOX_H

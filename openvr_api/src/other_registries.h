// Registries that a user may have meant when the one read names no runtime: a sandboxed
// application's own, and, under sudo, that of the user who ran sudo. Only the trace uses them.
#ifndef OPENVR_API_OTHER_REGISTRIES_H
#define OPENVR_API_OTHER_REGISTRIES_H

#include <string>
#include <string_view>

#include "trace.h"

namespace openvr_api {

// The sandbox this process runs in, whose configuration folder is its own: a Flatpak
// application's (when /.flatpak-info exists) or a snap's (when SNAP_NAME is set and HOME is
// SNAP_USER_DATA); kind is empty outside one.
struct Sandbox {
  std::string_view kind;  // "Flatpak application" or "snap"
  std::string application;
  bool sees_user_registry = false;  // Flatpak: its filesystems grant the user's ~/.config/openvr
};
Sandbox SandboxOfThisProcess();

// When the registry at registry_path gives no runtime, says on the trace what may be meant:
// inside a sandbox, how the user's registry or the runtime's folder becomes visible; outside,
// the registries of sandboxed applications under the home folder, and, for root started through
// sudo, the registry of the user who ran sudo.
void TraceOtherRegistries(const std::string& registry_path, const Trace& trace);

}  // namespace openvr_api

#endif  // OPENVR_API_OTHER_REGISTRIES_H

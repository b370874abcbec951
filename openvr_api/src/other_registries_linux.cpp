/*
 * Gives the Linux trace its hints about which registry may have been meant. TraceOtherRegistries
 * does nothing while the trace is off; otherwise it traces near-miss names first. Inside a sandbox
 * it says how the user's registry or the runtime's folder becomes visible, and stops there.
 * Outside one it lists sandboxed applications' own registries under the home folder, then, for
 * root started through sudo, the registry of the user who ran sudo.
 */
#include "other_registries.h"

#include <array>
#include <optional>
#include <vector>

#include "platform.h"
#include "platform_linux.h"
#include "registry.h"
#include "registry_read.h"

namespace openvr_api {
namespace {

using Result = platform::FileRead::Result;

// Inside a sandbox: what makes the user's registry, or the runtime it names, visible there.
void TraceInsideSandbox(const Sandbox& sandbox, const std::string& registry_path,
                        const Trace& trace) {
  // In a snap the advice does not depend on any file, so nothing is read.
  if (sandbox.kind == "snap") {
    trace.Line("inside the snap ", Escaped{sandbox.application},
               ", only the snap's own registry is read: register the runtime inside the snap, or "
               "name it with VR_OVERRIDE");
    return;
  }
  // Without a filesystem grant for the user's registry, the Flatpak is told how to get one.
  if (!sandbox.sees_user_registry) {
    trace.Line("inside the Flatpak sandbox of ", Escaped{sandbox.application},
               ", the user's registry outside it is not visible: flatpak override --user "
               "--filesystem=xdg-config/openvr:ro ",
               Escaped{sandbox.application},
               " makes it visible (Flatpak shows it from the application's next start, if it "
               "exists then)");
    return;
  }
  // With the registry visible, a line is written only when it was read, named a runtime, and
  // TypeOfPath finds nothing at that runtime's path. Any other outcome leaves the trace silent
  // here.
  const RegistryRead read = ReadRegistryOnce(registry_path);
  if (read.file.result == Result::kRead && read.text.problem.empty() &&
      !platform::TypeOfPath(read.text.entries.front().path).type) {
    const std::string& runtime = read.text.entries.front().path;
    trace.Line("inside the Flatpak sandbox of ", Escaped{sandbox.application},
               ", the runtime folder ", Quoted{runtime},
               " is not visible: flatpak override --user --filesystem=", Escaped{runtime}, ":ro ",
               Escaped{sandbox.application}, " makes it visible");
  }
}

// Outside a sandbox: the registries of sandboxed applications under the home folder, which
// programs outside their sandboxes do not read.
void TraceSandboxedApplications(const std::string& registry_path, const Trace& trace) {
  // Without a home folder there is nowhere to look.
  const std::optional<std::string> home = platform::HomeFolder();
  if (!home) {
    return;
  }
  std::vector<OwnRegistry> found;
  // Each triple holds the words for the kind, the folder of applications under home, and the
  // registry's path below one application's folder. For a Flatpak "org.x" with home /home/a, that
  // gives /home/a/.var/app/org.x/config/openvr/openvrpaths.vrpath.
  for (const auto& [kind, folder, below] :
       {std::array<std::string_view, 3>{"Flatpak application ", "/.var/app/",
                                        "/config/openvr/openvrpaths.vrpath"},
        std::array<std::string_view, 3>{"snap ", "/snap/",
                                        "/current/.config/openvr/openvrpaths.vrpath"}}) {
    const std::string applications = *home + std::string(folder);
    for (const std::string& name : platform::FolderNames(applications)) {
      std::string registry = applications + name + std::string(below);
      // Only paths where TypeOfPath finds something are kept.
      if (platform::TypeOfPath(registry).type) {
        found.push_back({Words(kind, name), std::move(registry)});
      }
    }
  }
  TraceOwnRegistries(found, "sandboxed applications", trace);
  // The advice follows the list only when something was found, worded for one sandbox or for
  // several.
  if (!found.empty()) {
    trace.Line("programs outside ",
               found.size() == 1 ? "that sandbox do not read its registry"
                                 : "those sandboxes do not read their registries",
               ": register the runtime for this user in ", Quoted{registry_path},
               ", or name it for one program with VR_OVERRIDE=<folder>");
  }
}

// For root started through sudo, with root's own registry read: the registry of the user who
// ran sudo, whose runtime was probably meant.
void TraceSudoUser(const std::string& registry_path, const Trace& trace) {
  // Nothing is said without a sudo user, or when root itself ran sudo.
  const std::optional<unsigned long> id = platform::SudoUserId();
  if (!id || *id == 0) {
    return;
  }
  // Only where sudo reset HOME, so that root's own registry was read.
  const std::optional<platform::UserAccount> root = platform::FindUser(0);
  const std::optional<platform::UserAccount> user = platform::FindUser(*id);
  // Both accounts must be found in the account database; a failed look-up for either leaves the
  // trace silent. The comparison uses the path built from root's home there.
  if (!root || !user || registry_path != RegistryPath(root->home + "/.config")) {
    return;
  }
  // The user's registry path is built the same way from their home, and WhatItNames reads it.
  const std::string registry = RegistryPath(user->home + "/.config");
  trace.Line("the program runs as root, so root's registry was read; the registry of ",
             Escaped{user->name}, " (user ", *id, "), who ran sudo, is ", Quoted{registry}, ", ",
             WhatItNames(registry), ": run the program as that user, or name the runtime with ",
             "sudo VR_OVERRIDE=<folder>");
}

}  // namespace

void TraceOtherRegistries(const std::string& registry_path, const Sandbox& sandbox,
                          const Trace& trace) {
  // Returning first means no file is read while the trace is off.
  if (!trace.IsOn()) {
    return;
  }
  TraceNearMissNames(registry_path, trace);
  // Inside a sandbox, the scan of sandboxed applications and the sudo check are both skipped.
  if (!sandbox.kind.empty()) {
    TraceInsideSandbox(sandbox, registry_path, trace);
    return;
  }
  TraceSandboxedApplications(registry_path, trace);
  TraceSudoUser(registry_path, trace);
}

}  // namespace openvr_api

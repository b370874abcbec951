#include "words/other_registries.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "answer/registry.h"
#include "answer/registry_read.h"
#include "platform/linux/user_database_linux.h"
#include "platform/platform.h"
#include "words/flatpak_deployment_linux.h"

namespace openvr_api {
namespace {

using Result = platform::FileRead::Result;

// The first runtime that a registry read names, or nullopt when it names none.
std::optional<std::string> FirstRuntime(const RegistryRead& read) {
  if (read.file.result != Result::kRead || read.text.problem != RegistryProblem::kNone) {
    return std::nullopt;
  }
  return read.text.entries.front().path;
}

// Inside a sandbox: what makes the user's registry, or the runtime it names, visible there.
void TraceInsideSandbox(const Sandbox& sandbox, const RegistryRead& read, const Trace& trace) {
  if (sandbox.kind == Sandbox::Kind::kSnap) {
    trace.Line("inside the snap ", Escaped{sandbox.application},
               ", only the snap's own registry is read: register the runtime inside the snap, or "
               "name it with VR_OVERRIDE");
    return;
  }
  if (!sandbox.sees_user_registry) {
    trace.Line("inside the Flatpak sandbox of ", Escaped{sandbox.application},
               ", the user's registry outside it is not visible: flatpak override --user "
               "--filesystem=xdg-config/openvr:ro ",
               Escaped{sandbox.application},
               " makes it visible (Flatpak shows it from the application's next start, if it "
               "exists then)");
    return;
  }
  const std::optional<std::string> runtime = FirstRuntime(read);
  if (runtime && !platform::TypeOfPath(*runtime).type) {
    trace.Line("inside the Flatpak sandbox of ", Escaped{sandbox.application},
               ", the runtime folder ", Quoted{*runtime},
               " is not visible: flatpak override --user --filesystem=", Escaped{*runtime}, ":ro ",
               Escaped{sandbox.application}, " makes it visible");
  }
}

// A runtime folder that is missing because a Flatpak update removed the deployment it was in,
// when the active deployment has the same path: that path survives updates.
void TraceRemovedDeployment(const std::string& runtime, const Trace& trace) {
  if (platform::TypeOfPath(runtime).type) {
    return;
  }
  const std::optional<std::string> active = PathInActiveDeployment(runtime);
  if (active && platform::IsDirectory(*active)) {
    trace.Line("the runtime path ", Quoted{runtime},
               " was in a Flatpak deployment that an update removed; the deployment now active "
               "has it at ",
               Quoted{*active}, ": register that path, which survives updates");
  }
}

// Where sandboxed applications under the home folder keep their registries: the folder that
// holds one folder per application, and the configuration folders below an application's folder.
struct SandboxedRegistries {
  Sandbox::Kind kind;
  std::string_view applications;
  std::span<const std::string_view> config_folders;
};
// Flatpak's XDG_CONFIG_HOME for the application, and the .config of the application's own home
// folder, which Flatpak keeps there for an application that persists it.
constexpr std::array<std::string_view, 2> kFlatpakConfigFolders{"/config", "/.config"};
// A snap's configuration of the current version, and the one it shares among versions.
constexpr std::array<std::string_view, 2> kSnapConfigFolders{"/current/.config", "/common/.config"};
constexpr std::array<SandboxedRegistries, 2> kSandboxedRegistries{{
    {Sandbox::Kind::kFlatpak, "/.var/app/", kFlatpakConfigFolders},
    {Sandbox::Kind::kSnap, "/snap/", kSnapConfigFolders},
}};

// The registries of sandboxed applications under the home folder, which programs outside their
// sandboxes do not read; each application's in the order of kSandboxedRegistries.
std::vector<OwnRegistry> RegistriesOfSandboxedApplications(const std::string& home) {
  std::vector<OwnRegistry> found;
  for (const SandboxedRegistries& sandboxed : kSandboxedRegistries) {
    const std::string applications = home + std::string(sandboxed.applications);
    for (const std::string& name : platform::FolderNames(applications)) {
      for (const std::string_view config_folder : sandboxed.config_folders) {
        std::string registry = RegistryPath(applications + name + std::string(config_folder));
        if (platform::TypeOfPath(registry).type) {
          found.push_back({Words(SandboxInWords(sandboxed.kind), " ", name), std::move(registry)});
        }
      }
    }
  }
  return found;
}

// With no runtime found: the registries of sandboxed applications, with the runtimes that
// Flatpak updates removed among those named.
void TraceSandboxedApplications(std::span<const OwnRegistry> found,
                                const std::string& registry_path, const Trace& trace) {
  if (found.empty()) {
    return;
  }
  for (const RegistryRead& read : TraceOwnRegistries(
           found, {.more = "sandboxed applications have registries of their own"}, trace)) {
    if (const std::optional<std::string> runtime = FirstRuntime(read)) {
      TraceRemovedDeployment(*runtime, trace);
    }
  }
  const bool one_sandbox = std::all_of(found.begin(), found.end(), [&](const OwnRegistry& own) {
    return own.owner == found.front().owner;
  });
  trace.Line("programs outside ",
             !one_sandbox        ? "those sandboxes do not read their registries"
             : found.size() == 1 ? "that sandbox do not read its registry"
                                 : "that sandbox do not read its registries",
             ": register the runtime for this user in ", Quoted{registry_path},
             ", or name it for one program with VR_OVERRIDE=<folder>");
}

// Whether two runtime paths name the same folder as written, a separator at the end aside.
bool SameRuntime(std::string_view one, std::string_view other) {
  for (std::string_view* path : {&one, &other}) {
    while (path->size() > 1 && path->ends_with('/')) {
      path->remove_suffix(1);
    }
  }
  return one == other;
}

// With a runtime found: the sandboxed applications whose registries name another runtime, which
// programs inside those sandboxes start instead (a user whose programs start in the wrong
// launcher has both).
void TraceOtherRuntimes(std::span<const OwnRegistry> found, const std::string& runtime,
                        const Trace& trace) {
  TraceOwnRegistries(
      found,
      {.more = "sandboxed applications have registries that name other runtimes",
       .after = ": programs inside that sandbox start that runtime, not the one found here"},
      trace, [&runtime](const RegistryRead& read) {
        const std::optional<std::string> other = FirstRuntime(read);
        return other && !SameRuntime(*other, runtime);
      });
}

// The user's home folder, and the registry read there or elsewhere.
struct HomeAndRegistry {
  std::string_view home;
  std::string_view registry;
};

// The registry where registries were kept before the configuration folder, which is not read.
void TraceOldLocation(HomeAndRegistry user, const Trace& trace) {
  const std::string old = Words(user.home, "/.openvr/openvrpaths.vrpath");
  if (!platform::TypeOfPath(old).type) {
    return;
  }
  trace.Line([&] {
    return Words("the old registry file ", Quoted{old}, ", ", WhatItNames(old),
                 ", is not read, as registries are kept in the configuration folder now: "
                 "starting the runtime once registers it in ",
                 Quoted{user.registry}, ", or move the file there");
  });
}

// The registry in the home folder's .config, when the registry read is missing: outside a
// sandbox, it is another file only because XDG_CONFIG_HOME names another folder, which users
// set for one program and forget.
void TraceConfigHomeElsewhere(HomeAndRegistry user, const RegistryRead& read, const Trace& trace) {
  const std::string usual = RegistryPath(Words(user.home, "/.config"));
  if (read.file.result != Result::kMissing || !platform::TypeOfPath(usual).type) {
    return;
  }
  trace.Line([&] {
    return Words("the registry file ", Quoted{usual}, ", ", WhatItNames(usual),
                 ", is not read, as XDG_CONFIG_HOME points elsewhere: unset XDG_CONFIG_HOME if it "
                 "was meant for one program, or copy the file to ",
                 Quoted{user.registry});
  });
}

// For root started through sudo, pkexec or doas, with root's own registry read: the registry of
// the user who did so, whose runtime was probably meant.
void TraceInvokingUser(const std::string& registry_path, const Trace& trace) {
  const std::optional<platform::InvokingUser> invoker = platform::UserWhoStartedRoot().found;
  if (!invoker || invoker->id == 0) {
    return;
  }
  // Only where the command set HOME to root's, so that root's own registry was read.
  const std::optional<platform::UserAccount> root = platform::FindUser(0).found;
  const std::optional<platform::UserAccount> user = platform::FindUser(invoker->id).found;
  if (!root || !user || registry_path != RegistryPath(root->home + "/.config")) {
    return;
  }
  const std::string registry = RegistryPath(user->home + "/.config");
  // sudo takes a variable before the program; pkexec and doas, through env.
  trace.Line([&] {
    return Words("the program runs as root, so root's registry was read; the registry of ",
                 Escaped{user->name}, " (user ", invoker->id, "), who ran ", invoker->command,
                 ", is ", Quoted{registry}, ", ", WhatItNames(registry),
                 ": run the program as that user, or name the runtime with ", invoker->command,
                 invoker->command == "sudo" ? "" : " env", " VR_OVERRIDE=<folder>");
  });
}

}  // namespace

void TraceOtherRegistries(const std::string& registry_path, const RegistryRead& read,
                          const std::optional<std::string>& runtime, const Sandbox& sandbox,
                          const Trace& trace) {
  const std::optional<std::string> home = platform::HomeFolder();
  if (runtime) {
    if (sandbox.kind == Sandbox::Kind::kNone && home) {
      TraceOtherRuntimes(RegistriesOfSandboxedApplications(*home), *runtime, trace);
    }
    return;
  }
  const std::size_t said = trace.LineCount();
  TraceNearMissNames(registry_path, trace);
  if (sandbox.kind != Sandbox::Kind::kNone) {
    TraceInsideSandbox(sandbox, read, trace);
    return;
  }
  if (const std::optional<std::string> registered = FirstRuntime(read)) {
    TraceRemovedDeployment(*registered, trace);
  }
  if (home) {
    TraceConfigHomeElsewhere({*home, registry_path}, read, trace);
    TraceOldLocation({*home, registry_path}, trace);
    TraceSandboxedApplications(RegistriesOfSandboxedApplications(*home), registry_path, trace);
  }
  TraceInvokingUser(registry_path, trace);
  if (trace.LineCount() == said) {
    TraceNothingRegistered(registry_path, read, trace);
  }
}

}  // namespace openvr_api

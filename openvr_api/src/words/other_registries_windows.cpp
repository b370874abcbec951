#include "words/other_registries.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "answer/registry.h"
#include "platform/platform.h"
#include "platform/windows/platform_windows.h"

namespace openvr_api {
namespace {

// A packaged program in an app container has local application data of its own,
// ...\Packages\<package>\AC, where the user's registry is not.
void TraceAppContainer(const std::string& registry_path, const Trace& trace) {
  const std::optional<std::string> config_folder = ConfigFolderOf(registry_path);
  if (!config_folder) {
    return;
  }
  std::string_view folder = *config_folder;
  std::array<std::string_view, 3> last{};  // AC, the package, Packages
  for (std::string_view& name : last) {
    folder = folder.substr(0, folder.find_last_not_of("\\/") + 1);
    const std::size_t separator = folder.find_last_of("\\/");
    name = folder.substr(separator == std::string_view::npos ? 0 : separator + 1);
    folder.remove_suffix(name.size());
  }
  if (!SameButForCase(last[0], "AC") || !SameButForCase(last[2], "Packages") || last[1].empty()) {
    return;
  }
  trace.Line(
      "the program runs in an app container, whose local application data is its own, "
      "of the package ",
      Escaped{last[1]}, ": the user's registry is not read there; put a registry in ",
      Quoted{registry_path}, ", or name the runtime with VR_OVERRIDE=<folder>");
}

// A registry in the roaming application data, which is never read.
void TraceRoamingRegistry(const std::string& registry_path, const Trace& trace) {
  const std::optional<std::string> roaming = platform::RoamingFolder();
  if (!roaming) {
    return;
  }
  const std::string registry = RegistryPath(*roaming);
  if (!SameButForCase(registry, registry_path) && platform::TypeOfPath(registry).type) {
    trace.Line([&] {
      return Words("the roaming application data holds a registry, ", Quoted{registry}, ", ",
                   WhatItNames(registry),
                   ", but it is not read: only the one in local application data is, ",
                   Quoted{registry_path});
    });
  }
}

// The registries of packaged applications, which write into their own copy of the local
// application data: programs outside the package never see it.
void TracePackagedApplications(const std::string& registry_path, const Trace& trace) {
  const std::optional<std::string> config_folder = ConfigFolderOf(registry_path);
  if (!config_folder) {
    return;
  }
  const std::string packages = *config_folder + "Packages\\";
  std::vector<OwnRegistry> found;
  for (const std::string& name : platform::FolderNames(packages)) {
    std::string registry = RegistryPath(packages + name + "\\LocalCache\\Local");
    if (platform::TypeOfPath(registry).type) {
      found.push_back({Words("packaged application ", name), std::move(registry)});
    }
  }
  TraceOwnRegistries(found, {.more = "packaged applications have registries of their own"}, trace);
  if (!found.empty()) {
    trace.Line("programs outside ",
               found.size() == 1 ? "that package do not read its registry"
                                 : "those packages do not read their registries",
               ": register the runtime for this user outside the package, in ",
               Quoted{registry_path}, ", or name it for one program with VR_OVERRIDE=<folder>");
  }
}

// Whether a folder in the profiles folder is an account's profile, rather than the model of new
// profiles or the folder that all accounts share.
bool IsAnAccountsProfile(std::string_view name) {
  constexpr std::array<std::string_view, 4> kNoAccount{"Default", "Default User", "All Users",
                                                       "Public"};
  return std::none_of(kNoAccount.begin(), kNoAccount.end(), [name](std::string_view no_account) {
    return SameButForCase(name, no_account);
  });
}

// The registries under the other profiles that this process may read: a process that runs as
// another account (an administrator's, a service's as SYSTEM) reads that account's registry.
void TraceOtherAccounts(const std::string& registry_path, const Trace& trace) {
  const std::optional<std::string> profiles = platform::ProfilesFolder();
  if (!profiles) {
    return;
  }
  const std::optional<std::string> own_profile = platform::HomeFolder();
  std::vector<OwnRegistry> found;
  for (const std::string& name : platform::FolderNames(*profiles)) {
    const std::string profile = platform::PathBelow(*profiles, "\\" + name);
    std::string registry = RegistryPath(profile + "\\AppData\\Local");
    const bool own = own_profile && SameButForCase(profile, *own_profile);
    if (IsAnAccountsProfile(name) && !own && !SameButForCase(registry, registry_path) &&
        platform::TypeOfPath(registry).type) {
      found.push_back({Words("account ", name), std::move(registry)});
    }
  }
  TraceOwnRegistries(found, {.more = "accounts have registries of their own"}, trace);
  if (!found.empty()) {
    trace.Line(
        "a program reads the registry of the account it runs as: run it as the account "
        "whose runtime is meant, or name the runtime with VR_OVERRIDE=<folder>");
  }
}

// Under Wine, the Linux user's configuration folder as this process reaches it: XDG_CONFIG_HOME,
// which Wine passes on as the Unix path it is, else .config in the home folder that Wine names.
std::optional<std::string> LinuxConfigFolder() {
  if (const std::optional<std::string> config_home =
          platform::EnvironmentVariable("XDG_CONFIG_HOME");
      config_home && config_home->starts_with('/')) {
    return platform::UnixPathSeenHere(*config_home);
  }
  const std::optional<std::string> home = platform::WineHomeFolder();
  return home ? std::optional(platform::PathBelow(*home, "\\.config")) : std::nullopt;
}

// Under Wine, with no registry in the prefix: the Linux user's registry, which programs in the
// prefix never read.
void TraceWineUser(const std::string& registry_path, const Trace& trace) {
  if (!platform::RunsUnderWine() || platform::TypeOfPath(registry_path).type) {
    return;
  }
  const std::optional<std::string> config_folder = LinuxConfigFolder();
  if (!config_folder) {
    return;
  }
  const std::string registry = RegistryPath(*config_folder);
  if (platform::TypeOfPath(registry).type) {
    trace.Line([&] {
      return Words(
          "the program runs under Wine, which reads the prefix's registry; the Linux user's "
          "registry is ",
          Quoted{registry}, ", ", WhatItNames(registry, &platform::UnixPathSeenHere),
          ": programs in the prefix do not read it; the launcher that starts them prepares "
          "the prefix's own");
    });
  }
}

}  // namespace

void TraceOtherRegistries(const std::string& registry_path, const RegistryRead& read,
                          const std::optional<std::string>& runtime, const Sandbox& /*sandbox*/,
                          const Trace& trace) {
  if (runtime) {
    return;
  }
  const std::size_t said = trace.LineCount();
  TraceAppContainer(registry_path, trace);
  TraceNearMissNames(registry_path, trace);
  TraceRoamingRegistry(registry_path, trace);
  TracePackagedApplications(registry_path, trace);
  TraceOtherAccounts(registry_path, trace);
  TraceWineUser(registry_path, trace);
  if (trace.LineCount() == said) {
    TraceNothingRegistered(registry_path, read, trace);
  }
}

}  // namespace openvr_api

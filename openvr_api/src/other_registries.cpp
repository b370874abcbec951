#include "other_registries.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform.h"
#include "registry.h"
#include "registry_read.h"

namespace openvr_api {
namespace {

using Result = platform::FileRead::Result;

// What Flatpak's filesystems key grants that shows the user's ~/.config/openvr inside a sandbox.
constexpr std::array<std::string_view, 4> kUserRegistryGrants{"xdg-config/openvr", "xdg-config",
                                                              "home", "host"};
// Sandboxed applications named one by one; the rest are counted.
constexpr std::size_t kNamedApplications = 8;

// Splits off the text before the first separator; the rest stays in text.
std::string_view NextPart(std::string_view& text, char separator) {
  const std::size_t end = text.find(separator);
  const std::string_view part = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return part;
}

// A key in a group of a file such as /.flatpak-info: "[Context]", "filesystems".
struct KeyInGroup {
  std::string_view group;
  std::string_view key;
};

// The key's value in the text, or "".
std::string_view ValueOf(KeyInGroup wanted, std::string_view text) {
  bool in_group = false;
  while (!text.empty()) {
    const std::string_view line = NextPart(text, '\n');
    if (line.starts_with('[')) {
      in_group = line == wanted.group;
    } else if (in_group && line.starts_with(wanted.key) &&
               line.substr(wanted.key.size()).starts_with('=')) {
      return line.substr(wanted.key.size() + 1);
    }
  }
  return "";
}

// Whether Flatpak's filesystems value ("home;xdg-config/openvr:ro;") grants the user's
// registry: an entry may end in ":ro", ":rw" or ":create"; one that begins with '!' takes away.
bool GrantsUserRegistry(std::string_view filesystems) {
  while (!filesystems.empty()) {
    std::string_view entry = NextPart(filesystems, ';');
    entry = NextPart(entry, ':');
    if (std::find(kUserRegistryGrants.begin(), kUserRegistryGrants.end(), entry) !=
        kUserRegistryGrants.end()) {
      return true;
    }
  }
  return false;
}

// The first runtime that a registry names and whether its folder exists, in words that follow
// the registry's path: "which names the runtime "/x" (an existing folder, as seen from here)".
std::string WhatItNames(const std::string& registry) {
  const RegistryRead read = ReadRegistryOnce(registry);
  if (read.file.result == Result::kMissing) {
    return "which does not exist";
  }
  if (read.file.result != Result::kRead) {
    return "which cannot be read here";
  }
  if (!read.text.problem.empty()) {
    return "which names no runtime";
  }
  const std::string& runtime = read.text.entries.front().path;
  std::string words = "which names the runtime ";
  Append(words, Quoted{runtime});
  Append(words, platform::IsDirectory(runtime) ? " (an existing folder" : " (no existing folder");
  Append(words, ", as seen from here)");
  return words;
}

// Inside a sandbox: what makes the user's registry, or the runtime it names, visible there.
void TraceInsideSandbox(const Sandbox& sandbox, const std::string& registry_path,
                        const Trace& trace) {
  if (sandbox.kind == "snap") {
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
  const std::optional<std::string> home = platform::HomeFolder();
  if (!home) {
    return;
  }
  struct Found {
    std::string_view kind;
    std::string application;
    std::string registry;
  };
  std::vector<Found> found;
  for (const auto& [kind, folder, below] :
       {std::array<std::string_view, 3>{"Flatpak application", "/.var/app/",
                                        "/config/openvr/openvrpaths.vrpath"},
        std::array<std::string_view, 3>{"snap", "/snap/",
                                        "/current/.config/openvr/openvrpaths.vrpath"}}) {
    const std::string applications = *home + std::string(folder);
    for (std::string& name : platform::FolderNames(applications)) {
      std::string registry = applications + name + std::string(below);
      if (platform::TypeOfPath(registry).type) {
        found.push_back({kind, std::move(name), std::move(registry)});
      }
    }
  }
  for (std::size_t i = 0; i < found.size() && i < kNamedApplications; ++i) {
    trace.Line("the ", found[i].kind, " ", Escaped{found[i].application}, " has its own registry, ",
               Quoted{found[i].registry}, ", ", WhatItNames(found[i].registry));
  }
  if (found.size() > kNamedApplications) {
    trace.Line("and ", found.size() - kNamedApplications,
               " more sandboxed applications have registries of their own");
  }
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
  const std::optional<unsigned long> id = platform::SudoUserId();
  if (!id || *id == 0) {
    return;
  }
  // Only where sudo reset HOME, so that root's own registry was read.
  const std::optional<platform::UserAccount> root = platform::FindUser(0);
  const std::optional<platform::UserAccount> user = platform::FindUser(*id);
  if (!root || !user || registry_path != RegistryPath(root->home + "/.config")) {
    return;
  }
  const std::string registry = RegistryPath(user->home + "/.config");
  trace.Line("the program runs as root, so root's registry was read; the registry of ",
             Escaped{user->name}, " (user ", *id, "), who ran sudo, is ", Quoted{registry}, ", ",
             WhatItNames(registry), ": run the program as that user, or name the runtime with ",
             "sudo VR_OVERRIDE=<folder>");
}

}  // namespace

Sandbox SandboxOfThisProcess() {
  if constexpr (platform::kWindows) {
    return {};
  }
  const platform::FileRead info = platform::ReadRegularFile("/.flatpak-info", kMaxRegistrySize);
  if (info.result == Result::kRead) {
    return {.kind = "Flatpak application",
            .application = std::string(ValueOf({"[Application]", "name"}, info.contents)),
            .sees_user_registry =
                GrantsUserRegistry(ValueOf({"[Context]", "filesystems"}, info.contents))};
  }
  const std::optional<std::string> snap = platform::EnvironmentVariable("SNAP_NAME");
  const std::optional<std::string> snap_home = platform::EnvironmentVariable("SNAP_USER_DATA");
  if (snap && snap_home && platform::EnvironmentVariable("HOME") == snap_home) {
    return {.kind = "snap", .application = *snap};
  }
  return {};
}

void TraceOtherRegistries(const std::string& registry_path, const Trace& trace) {
  if (platform::kWindows || !trace.IsOn()) {
    return;
  }
  if (const Sandbox sandbox = SandboxOfThisProcess(); !sandbox.kind.empty()) {
    TraceInsideSandbox(sandbox, registry_path, trace);
    return;
  }
  TraceSandboxedApplications(registry_path, trace);
  TraceSudoUser(registry_path, trace);
}

}  // namespace openvr_api

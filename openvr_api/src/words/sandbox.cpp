#include "words/sandbox.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/platform.h"

namespace openvr_api {
namespace {

// /.flatpak-info holds a few lines, far fewer than this.
constexpr std::size_t kMaxInfoSize = std::size_t{64} * 1024;

// What Flatpak's filesystems key grants that shows the user's ~/.config/openvr inside a sandbox.
constexpr std::array<std::string_view, 4> kUserRegistryGrants{"xdg-config/openvr", "xdg-config",
                                                              "home", "host"};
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

}  // namespace

Sandbox SandboxOfThisProcess() {
  // The sandboxes known here are Linux's.
  if constexpr (platform::kWindows) {
    return {};
  }
  using Result = platform::FileRead::Result;
  const platform::FileRead info =
      platform::ReadRegularFile("/.flatpak-info", kMaxInfoSize, platform::Trust::kNotNeeded);
  if (info.result == Result::kRead) {
    return {.kind = Sandbox::Kind::kFlatpak,
            .application = std::string(ValueOf({"[Application]", "name"}, info.contents)),
            .sees_user_registry =
                GrantsUserRegistry(ValueOf({"[Context]", "filesystems"}, info.contents))};
  }
  const std::optional<std::string> snap = platform::EnvironmentVariable("SNAP_NAME");
  const std::optional<std::string> snap_home = platform::EnvironmentVariable("SNAP_USER_DATA");
  if (snap && snap_home && platform::EnvironmentVariable("HOME") == snap_home) {
    return {.kind = Sandbox::Kind::kSnap, .application = *snap};
  }
  return {};
}

std::string_view SandboxInWords(Sandbox::Kind kind) {
  return kind == Sandbox::Kind::kSnap ? "snap" : "Flatpak application";
}

}  // namespace openvr_api

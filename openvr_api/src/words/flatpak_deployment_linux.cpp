/*
 * Maps a path inside a Flatpak deployment's files to the same path under the branch's "active"
 * link, working on the text alone.
 */
#include "words/flatpak_deployment_linux.h"

#include <algorithm>
#include <array>

namespace openvr_api {

std::optional<std::string> PathInActiveDeployment(std::string_view path) {
  constexpr std::string_view kApplications = "/app/";
  // Each "/app/" is tried in turn, so an earlier "/app/" elsewhere in the path does not hide the
  // deployment's.
  for (std::size_t applications = path.find(kApplications); applications != std::string_view::npos;
       applications = path.find(kApplications, applications + 1)) {
    std::string_view rest = path.substr(applications + kApplications.size());
    std::array<std::string_view, 5> names{};
    for (std::string_view& name : names) {
      name = rest.substr(0, rest.find('/'));
      // Once no '/' is left, the whole rest is taken and every later name is empty, so a path too
      // short fails the check below.
      rest.remove_prefix(std::min(rest.size(), name.size() + 1));
    }
    const auto& [id, architecture, branch, commit, files] = names;
    // A path already under "active" gives nullopt. For ".../app/org.x/x86_64/stable/abc/files/bin"
    // the names are org.x, x86_64, stable, abc and files.
    if (id.empty() || architecture.empty() || branch.empty() || commit.empty() ||
        commit == "active" || files != "files") {
      continue;
    }
    // What follows "files": nothing, or "/" and the path below it.
    const std::string_view below =
        path.substr(static_cast<std::size_t>(files.data() - path.data()) + files.size());
    std::string active(path.substr(0, applications + kApplications.size()));
    for (const std::string_view name : {id, architecture, branch}) {
      active.append(name).append("/");
    }
    // For that example this gives ".../app/org.x/x86_64/stable/active/files/bin".
    active.append("active/files").append(below);
    return active;
  }
  return std::nullopt;
}

}  // namespace openvr_api

/*
 * Gives the words shared by each platform for registries other than the one read: what a registry
 * names, a capped list of registries of their own, that nothing has registered yet, and files in
 * the registry's folder whose names come close. Results go to trace lines, and TraceOwnRegistries
 * also hands back the reads it named.
 */
#include "words/other_registries.h"

#include "answer/registry.h"
#include "platform/platform.h"

namespace openvr_api {

std::string WhatItNames(const std::string& registry, PathSeenHere seen_here) {
  return WhatItNames(ReadRegistryOnce(registry, platform::Trust::kNotNeeded), seen_here);
}

std::string WhatItNames(const RegistryRead& read, PathSeenHere seen_here) {
  using Result = platform::FileRead::Result;
  // A missing file, then one that cannot be read, then one with any problem: each of these names
  // no runtime.
  if (read.file.result == Result::kMissing) {
    return "which does not exist";
  }
  if (read.file.result != Result::kRead) {
    return "which cannot be read here";
  }
  if (read.text.problem != RegistryProblem::kNone) {
    return "which names no runtime";
  }
  // A read without a problem is taken to hold a first entry, whose path is the runtime.
  const std::string& runtime = read.text.entries.front().path;
  // Without seen_here the path as written is checked. When seen_here gives nullopt, the words say
  // there is no existing folder.
  const std::optional<std::string> here = seen_here == nullptr ? runtime : seen_here(runtime);
  return Words(
      "which names the runtime ", Quoted{runtime},
      here && platform::IsDirectory(*here) ? " (an existing folder, " : " (no existing folder, ",
      here && *here != runtime ? Words(Quoted{*here}, " ") : "", "as seen from here)");
}

std::vector<RegistryRead> TraceOwnRegistries(
    std::span<const OwnRegistry> found, const OwnRegistryWords& words, const Trace& trace,
    const std::function<bool(const RegistryRead&)>& named) {
  constexpr std::size_t kMostNamed = 8;
  std::vector<RegistryRead> reads;
  std::size_t unnamed = 0;
  for (const OwnRegistry& own : found) {
    // Unless some are passed over, those beyond the last named need not be read.
    if (!named && reads.size() == kMostNamed) {
      unnamed = found.size() - kMostNamed;
      break;
    }
    RegistryRead read = ReadRegistryOnce(own.registry, platform::Trust::kNotNeeded);
    if (named && !named(read)) {
      continue;
    }
    // Registries that are kept past the eighth are counted, not named.
    if (reads.size() == kMostNamed) {
      ++unnamed;
      continue;
    }
    trace.Line([&] {
      return Words("the ", Escaped{own.owner}, " has its own registry, ", Quoted{own.registry},
                   ", ", WhatItNames(read), words.after);
    });
    reads.push_back(std::move(read));
  }
  if (unnamed > 0) {
    trace.Line("and ", unnamed, " more ", words.more);
  }
  return reads;
}

void TraceNothingRegistered(const std::string& registry_path, const RegistryRead& read,
                            const Trace& trace) {
  // Only a missing registry whose own folder is missing too, with a configuration folder known,
  // can mean that nothing has registered.
  if (read.file.result != platform::FileRead::Result::kMissing) {
    return;
  }
  const std::string folder = RegistryFolder(registry_path);
  if (platform::TypeOfPath(folder).type) {
    return;
  }
  std::optional<std::string> config_folder = ConfigFolderOf(registry_path);
  if (!config_folder) {
    return;
  }
  // Named without the separator before the registry's folder, unless it is the root, "/".
  if (config_folder->size() > 1) {
    config_folder->pop_back();
  }
  trace.Line([&] {
    // Names the configuration folder when it is missing too, and otherwise the registry's folder,
    // which is the outermost folder that is missing.
    return Words(platform::TypeOfPath(*config_folder).type
                     ? Words("the registry's folder ", Quoted{folder})
                     : Words("the configuration folder ", Quoted{*config_folder}),
                 " does not exist either, so no runtime has registered for this user: starting "
                 "the runtime once registers it, and meanwhile VR_OVERRIDE=<folder> names one");
  });
}

void TraceNearMissNames(const std::string& registry_path, const Trace& trace) {
  // Anything at the registry's path, even something that is not a file, means there is no near
  // miss to name.
  if (platform::TypeOfPath(registry_path).type) {
    return;
  }
  const std::string folder = RegistryFolder(registry_path);
  const std::string_view name = std::string_view(registry_path).substr(folder.size() + 1);
  const std::string with_txt = Words(name, ".txt");
  for (const std::string& found : platform::FolderNames(folder)) {
    const bool txt_added = SameButForCase(found, with_txt);
    // Windows hides known extensions, so that the .txt an editor adds goes unseen there.
    const bool txt_hidden = txt_added && platform::kWindows;
    const bool other_case = SameButForCase(found, name);
    // Each name that comes close gets a line of its own. A hidden .txt is said before a difference
    // in letter case.
    if (txt_added || other_case || SameButForCase(found, "openvrpaths.json")) {
      trace.Line("the registry's folder holds ", Quoted{found}, " instead",
                 txt_hidden   ? ", whose .txt an editor adds while file extensions are hidden"
                 : other_case ? ", in other letter case"
                              : "",
                 ": rename it ", Quoted{name}, txt_hidden ? " with file extensions shown" : "");
    }
  }
}

}  // namespace openvr_api

// Registries that a user may have meant when the one read names no runtime: each platform's own
// (other_registries_<platform>.cpp: a sandboxed application's, another account's, ...), with the
// words for a registry found shared. Only the trace uses them.
#ifndef OPENVR_API_OTHER_REGISTRIES_H
#define OPENVR_API_OTHER_REGISTRIES_H

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "answer/registry_read.h"
#include "trace/trace.h"
#include "words/sandbox.h"

namespace openvr_api {

// Says on the trace what may be meant when the registry at registry_path, as read, gives no
// runtime: inside a sandbox, how the user's registry or the runtime's folder becomes visible
// there; outside, the registries that other programs read in its place, or that were meant to be
// read. When it gives one (runtime), names the sandboxed applications whose registries name
// another. It looks around the file system for the trace alone: call it through Trace::Aside.
void TraceOtherRegistries(const std::string& registry_path, const RegistryRead& read,
                          const std::optional<std::string>& runtime, const Sandbox& sandbox,
                          const Trace& trace);

// Where this process finds a folder that a registry names, when not at the path as written (a
// Linux user's registry seen from Wine, say); nullopt when it cannot.
using PathSeenHere = std::optional<std::string> (*)(const std::string& path);

// The first runtime that a registry names and whether its folder exists, in words that follow
// the registry's path: "which names the runtime "/x" (an existing folder, as seen from here)",
// with the folder's path here when seen_here gives another. Such a registry is only named, never
// used, so it is read whoever may change it.
std::string WhatItNames(const std::string& registry, PathSeenHere seen_here = nullptr);
// The same for a registry read already.
std::string WhatItNames(const RegistryRead& read, PathSeenHere seen_here = nullptr);

// A registry that some programs read in place of the user's: a sandboxed application's, say.
struct OwnRegistry {
  std::string owner;  // "Flatpak application org.example.Launcher", shown after "the "
  std::string registry;
};

// The words of TraceOwnRegistries' lines: after what a registry names, and after "and N more "
// for those not named ("packaged applications have registries of their own").
struct OwnRegistryWords {
  std::string_view more;
  std::string_view after = {};
};

// Names each registry found that named keeps (every one, without it) with what it names: "the
// <owner> has its own registry, "<path>", which names the runtime ...": at most 8, enough to
// recognise a machine, few enough for a trace, and then how many more there are. Returns the
// reads of those named, in order.
std::vector<RegistryRead> TraceOwnRegistries(
    std::span<const OwnRegistry> found, const OwnRegistryWords& words, const Trace& trace,
    const std::function<bool(const RegistryRead&)>& named = nullptr);

// When the registry at registry_path does not exist and its folder (openvr), or the configuration
// folder, does not exist either: no runtime has registered for this user. For the last word, when
// no other registry was named.
void TraceNothingRegistered(const std::string& registry_path, const RegistryRead& read,
                            const Trace& trace);

// When the registry at registry_path does not exist, but its folder holds a file of a close name,
// names that file and says to rename it: the name with .txt added, as an editor saves it while
// file extensions are hidden; openvrpaths.json; or, where names have letter case, the name in
// other letters.
void TraceNearMissNames(const std::string& registry_path, const Trace& trace);

}  // namespace openvr_api

#endif  // OPENVR_API_OTHER_REGISTRIES_H

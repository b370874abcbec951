/*
 * Turns what a registry file names into words for the trace, and lists registries that others own.
 * The reading happens in ReadRegistryOnce. The listing names at most kNamedRegistries of them and
 * only counts the rest.
 */
#include "other_registries.h"

#include "platform.h"

namespace openvr_api {

// Reads the registry and words the result through the overload below.
std::string WhatItNames(const std::string& registry) {
  return WhatItNames(ReadRegistryOnce(registry));
}

// The checks go from the file to its text: a missing file, then a file that could not be read,
// then text with a problem. Only when all three pass is the first entry's path taken as the
// runtime.
std::string WhatItNames(const RegistryRead& read) {
  using Result = platform::FileRead::Result;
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
  return Words("which names the runtime ", Quoted{runtime},
               platform::IsDirectory(runtime) ? " (an existing folder" : " (no existing folder",
               ", as seen from here)");
}

void TraceOwnRegistries(std::span<const OwnRegistry> found, std::string_view others,
                        const Trace& trace) {
  // Each named registry gets its own line. If kNamedRegistries were 3 and five were found, three
  // lines would name them and a fourth would read "and 2 more ...".
  for (std::size_t i = 0; i < found.size() && i < kNamedRegistries; ++i) {
    trace.Line("the ", Escaped{found[i].owner}, " has its own registry, ",
               Quoted{found[i].registry}, ", ", WhatItNames(found[i].registry));
  }
  if (found.size() > kNamedRegistries) {
    trace.Line("and ", found.size() - kNamedRegistries, " more ", others,
               " have registries of their own");
  }
}

}  // namespace openvr_api

// The per-user runtime registry: a JSON file in which OpenVR runtimes register themselves.
#ifndef OPENVR_API_REGISTRY_H
#define OPENVR_API_REGISTRY_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace openvr_api {

// Registry files larger than this are not read.
inline constexpr std::size_t kMaxRegistrySize = std::size_t{1024} * 1024;

// The registry file inside the user's configuration folder.
std::string RegistryPath(std::string_view user_config_folder);

// An entry of the "runtime" array: a path, or a value of another kind ("a number", ...).
struct RuntimeEntry {
  std::string path;
  std::string_view kind;
  bool IsPath() const { return kind == "a string"; }
};

// What the text of a registry file says about the runtime applications load: the entries of its
// last top-level "runtime" array, of which the first counts, or why there is none. Every other
// key is ignored.
struct RegistryText {
  // The first entries of the array, and how many there are. The trace names the later ones one
  // by one, up to entry 9: more than any machine registers, few enough for one line each.
  static constexpr std::size_t kKeptEntries = 9;
  std::vector<RuntimeEntry> entries;
  std::size_t entry_count = 0;
  // Why the text names no usable first entry, as a sentence for the trace; empty when the first
  // entry is a path.
  std::string problem;
  // Whether the problem is that the text is not JSON (or not UTF-8), which a program that is
  // still writing the file leaves.
  bool invalid_json = false;
  // What an earlier "runtime" key, which the last one overrides, held, as a sentence for the
  // trace; empty when there is one key.
  std::string overridden;
};

RegistryText ParseRegistry(std::string_view text);

}  // namespace openvr_api

#endif  // OPENVR_API_REGISTRY_H

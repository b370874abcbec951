// The per-user runtime registry: a JSON file in which OpenVR runtimes register themselves.
#ifndef OPENVR_API_REGISTRY_H
#define OPENVR_API_REGISTRY_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace openvr_api {

// Registry files larger than this are not read.
inline constexpr std::size_t kMaxRegistrySize = std::size_t{1024} * 1024;

// The folder that holds the registry file inside the user's configuration folder.
std::string RegistryFolder(std::string_view user_config_folder);

// The full path of the registry file inside the user's configuration folder.
std::string RegistryPath(std::string_view user_config_folder);

enum class JsonType { kObject, kArray, kString, kNumber, kBoolean, kNull };

// Unicode encodings other than UTF-8, told apart by their byte-order mark or by where the zero
// bytes of the first characters fall.
enum class TextEncoding {
  kUtf16LittleEndian,
  kUtf16BigEndian,
  kUtf32LittleEndian,
  kUtf32BigEndian
};

// What the registry says about the runtime applications load: the first entry of its
// "runtime" array, or why there is none, and what the trace needs to explain it. Every other key
// is ignored; of repeated keys the last counts.
namespace registry {

// The later entries of the "runtime" array that are kept, to be named on the trace.
inline constexpr std::size_t kNamedLaterEntries = 8;

// An entry of the "runtime" array after the first.
struct LaterEntry {
  JsonType type;
  std::string path;  // the entry when it is a string
};
// The entries of the "runtime" array after the first: how many there are, and the first
// kNamedLaterEntries of them.
struct LaterEntries {
  std::size_t count = 0;
  std::vector<LaterEntry> named;
};
// Earlier top-level "runtime" keys, which the last one overrides: how many there are, and what
// the first of them holds.
struct OverriddenKeys {
  std::size_t count = 0;
  JsonType type = JsonType::kNull;
  std::optional<JsonType> first_type;  // its array's first entry, when it is a non-empty array
  std::string first;                   // that entry, when it is a string
};

struct Found {
  std::string runtime;
  LaterEntries later;
  OverriddenKeys overridden;
};
struct NotUtf8 {
  TextEncoding encoding;
};
struct InvalidJson {
  std::string error;  // where and why the text is not JSON
};
struct NotAnObject {
  JsonType found;
};
struct NoRuntimeKey {};
struct RuntimeNotAnArray {
  JsonType found;
  OverriddenKeys overridden;
};
struct RuntimeEmpty {
  OverriddenKeys overridden;
};
struct FirstNotAString {
  JsonType found;
  LaterEntries later;
  OverriddenKeys overridden;
};
}  // namespace registry

using RegisteredRuntime =
    std::variant<registry::Found, registry::NotUtf8, registry::InvalidJson, registry::NotAnObject,
                 registry::NoRuntimeKey, registry::RuntimeNotAnArray, registry::RuntimeEmpty,
                 registry::FirstNotAString>;

RegisteredRuntime FirstRegisteredRuntime(std::string_view registry_contents);

}  // namespace openvr_api

#endif  // OPENVR_API_REGISTRY_H

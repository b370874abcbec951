// The per-user runtime registry: a JSON file in which OpenVR runtimes register themselves.
#ifndef OPENVR_API_REGISTRY_H
#define OPENVR_API_REGISTRY_H

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace openvr_api {

// Registry files larger than this are not read.
inline constexpr std::size_t kMaxRegistrySize = std::size_t{1024} * 1024;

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
// "runtime" array, or why there is none. Every other key is ignored; of repeated keys the last
// counts.
namespace registry {
struct Found {
  std::string runtime;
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
};
struct RuntimeEmpty {};
struct FirstNotAString {
  JsonType found;
};
}  // namespace registry

using RegisteredRuntime =
    std::variant<registry::Found, registry::NotUtf8, registry::InvalidJson, registry::NotAnObject,
                 registry::NoRuntimeKey, registry::RuntimeNotAnArray, registry::RuntimeEmpty,
                 registry::FirstNotAString>;

RegisteredRuntime FirstRegisteredRuntime(std::string_view registry_contents);

}  // namespace openvr_api

#endif  // OPENVR_API_REGISTRY_H

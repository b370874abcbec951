// The per-user runtime registry: a JSON file in which OpenVR runtimes register themselves, and
// what its text says about the runtime, as facts that registry_words.cpp words for the trace.
#ifndef OPENVR_API_REGISTRY_H
#define OPENVR_API_REGISTRY_H

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace openvr_api {

// Registry files larger than this are not read.
inline constexpr std::size_t kMaxRegistrySize = std::size_t{1024} * 1024;

// The registry file inside the user's configuration folder.
std::string RegistryPath(std::string_view user_config_folder);

// The configuration folder whose registry is at registry_path, as RegistryPath makes it, with the
// separator that follows it: C:\Users\alice\AppData\Local\. nullopt for a path that does not end
// as RegistryPath ends one.
std::optional<std::string> ConfigFolderOf(std::string_view registry_path);

// The folder that holds the registry file at registry_path.
std::string RegistryFolder(std::string_view registry_path);

// A Unicode encoding other than UTF-8, which the registry may be saved in.
enum class OtherEncoding {
  kUtf16LittleEndian,
  kUtf16BigEndian,
  kUtf32LittleEndian,
  kUtf32BigEndian
};

// What a JSON value is.
enum class JsonKind { kNull, kBoolean, kNumber, kString, kArray, kObject };

// An entry of the "runtime" array: a path, or a value of another kind.
struct RuntimeEntry {
  JsonKind kind;
  std::string path{};  // kString
};

// What a "runtime" key held: its kind, and an array's first entry.
struct RuntimeKey {
  JsonKind kind;
  std::optional<RuntimeEntry> first{};  // kArray, unless empty
};

// Why the text of a registry names no runtime: the first entry of its last top-level "runtime"
// array counts, every other key is ignored.
enum class RegistryProblem {
  kNone,             // the first entry is a path
  kEmpty,            // no text at all
  kOtherEncoding,    // UTF-16 or UTF-32 (encoding)
  kNulByte,          // a NUL byte, which no JSON text holds (position)
  kNotJson,          // the JSON parser refused it (position, parser_message)
  kNotAnObject,      // the top level is another kind (top)
  kNoRuntimeKey,     // no top-level "runtime" key (close_key, keys)
  kRuntimeNotArray,  // "runtime" is another kind (runtime_kind; runtime_string for a string)
  kRuntimeEmpty,     // "runtime" is an empty array
  kFirstNotString,   // its first entry is not a string (entries)
};

struct RegistryText {
  RegistryProblem problem = RegistryProblem::kNone;
  // The first entries of the array, and how many there are. The trace names the later ones one
  // by one, up to entry 9: more than any machine registers, few enough for one line each.
  static constexpr std::size_t kKeptEntries = 9;
  std::vector<RuntimeEntry> entries{};
  std::size_t entry_count = 0;

  OtherEncoding encoding{};                 // kOtherEncoding
  std::size_t position = 0;                 // kNulByte: its offset; kNotJson: bytes the parser read
  std::string parser_message{};             // kNotJson
  JsonKind top = JsonKind::kNull;           // kNotAnObject
  JsonKind runtime_kind = JsonKind::kNull;  // the last "runtime" key's value
  std::string runtime_string{};             // kRuntimeNotArray: the value, when it is a string
  // kNoRuntimeKey: a key that is "runtime" misspelt, else the first top-level keys, enough to
  // recognise a file on one line, and how many there are.
  std::string close_key{};
  std::array<std::string, 5> keys{};
  std::size_t key_count = 0;
  // The "runtime" keys that the last one overrides, and what the first of them held.
  std::size_t overridden_keys = 0;
  RuntimeKey first_key{JsonKind::kNull};

  // Whether the text is not JSON (or not UTF-8), which a program still writing the file leaves.
  bool InvalidJson() const {
    return problem == RegistryProblem::kNotJson || problem == RegistryProblem::kNulByte;
  }
};

RegistryText ParseRegistry(std::string_view text);

}  // namespace openvr_api

#endif  // OPENVR_API_REGISTRY_H

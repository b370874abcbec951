// The trace's words for what a registry's text says.
#ifndef OPENVR_API_REGISTRY_WORDS_H
#define OPENVR_API_REGISTRY_WORDS_H

#include <string>
#include <string_view>

#include "answer/registry.h"

namespace openvr_api {

// "the registry file names the runtime "/opt/vr" first".
std::string FirstRuntimeInWords(const std::string& runtime);

// "a string", "an array", ...
std::string_view JsonKindInWords(JsonKind kind);

// Why the registry at registry_path, whose text is text, names no runtime, as a line of the trace:
// "the registry file is empty: ...". Only for a problem other than kNone.
std::string RegistryProblemInWords(const RegistryText& registry, std::string_view text,
                                   const std::string& registry_path);

// The "runtime" keys that the last one overrides, and what the first of them held, as a line of
// the trace. Only for a registry with more than one.
std::string OverriddenKeysInWords(const RegistryText& registry);

}  // namespace openvr_api

#endif  // OPENVR_API_REGISTRY_WORDS_H

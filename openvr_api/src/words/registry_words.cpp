/*
 * Turns what a RegistryText recorded about the registry's text into trace lines: the first runtime
 * named, the problem that left no runtime, and the earlier "runtime" keys that the last one
 * overrides. RegistryProblemInWords picks the sentence by problem. It takes JSON error and
 * encoding wording from their own helpers and names each JSON type through JsonKindInWords.
 */
#include "words/registry_words.h"

#include "trace/text.h"
#include "words/encoding_words.h"
#include "words/json_error_words.h"

namespace openvr_api {
namespace {

// Why there is no "runtime" key: the key the user probably meant, or the keys there are.
std::string NoRuntimeKey(const RegistryText& registry) {
  std::string words = "the registry file has no \"runtime\" key";
  // A close_key is taken as the probable misspelling and names the fix by itself, so the list of
  // keys is left out.
  if (!registry.close_key.empty()) {
    return Words(words, ", but a key ", Quoted{registry.close_key}, ": rename it \"runtime\"");
  }
  // Names at most keys.size() keys even when key_count is larger, and only the first key gets the
  // lead-in: keys "a" and "b" give "; its keys are "a", "b"".
  for (std::size_t i = 0; i < registry.key_count && i < registry.keys.size(); ++i) {
    Append(words, i > 0                     ? ", "
                  : registry.key_count == 1 ? "; its only key is "
                                            : "; its keys are ");
    Append(words, Quoted{registry.keys[i]});
  }
  // Keys beyond the ones kept are counted, not named: a key_count of 7 with 5 kept adds " and 2
  // more".
  if (registry.key_count > registry.keys.size()) {
    Append(words, Words(" and ", registry.key_count - registry.keys.size(), " more"));
  }
  return words;
}

// What a "runtime" key held: "which names "/opt/vr" first", ...
std::string WhatTheKeyHeld(const RuntimeKey& key) {
  // A path is named only for an array whose first entry is a string; every other shape is
  // described by its JSON kind.
  if (key.kind != JsonKind::kArray) {
    return Words("which is ", JsonKindInWords(key.kind));
  }
  if (!key.first) {
    return "which is an empty array";
  }
  if (key.first->kind != JsonKind::kString) {
    return Words("whose first entry is ", JsonKindInWords(key.first->kind));
  }
  return Words("which names ", Quoted{key.first->path}, " first");
}

}  // namespace

std::string FirstRuntimeInWords(const std::string& runtime) {
  return Words("the registry file names the runtime ", Quoted{runtime}, " first");
}

std::string_view JsonKindInWords(JsonKind kind) {
  switch (kind) {
    case JsonKind::kNull:
      return "null";
    case JsonKind::kBoolean:
      return "a boolean";
    case JsonKind::kNumber:
      return "a number";
    case JsonKind::kString:
      return "a string";
    case JsonKind::kArray:
      return "an array";
    case JsonKind::kObject:
      break;
  }
  return "an object";
}

std::string RegistryProblemInWords(const RegistryText& registry, std::string_view text,
                                   const std::string& registry_path) {
  switch (registry.problem) {
    case RegistryProblem::kEmpty:
      return "the registry file is empty: register the runtime again, or delete the file";
    case RegistryProblem::kOtherEncoding:
      return Words("the registry file is encoded in ", EncodingInWords(registry.encoding),
                   ", but it must be UTF-8: ", SaveAsUtf8InWords(registry.encoding, registry_path));
    case RegistryProblem::kNulByte:
      return Words("the registry file is not valid JSON: ",
                   NulByteInWords(text, registry.position));
    case RegistryProblem::kNotJson:
      return Words("the registry file is not valid JSON: ",
                   JsonErrorInWords(text, registry.position, registry.parser_message));
    case RegistryProblem::kNotAnObject:
      return Words("the registry file holds ", JsonKindInWords(registry.top),
                   ", not a JSON object");
    case RegistryProblem::kNoRuntimeKey:
      return NoRuntimeKey(registry);
    case RegistryProblem::kRuntimeNotArray:
      // A string gets the exact rewrite, so "runtime": "/opt/vr" is shown as "runtime":
      // ["/opt/vr"].
      if (registry.runtime_kind == JsonKind::kString) {
        return Words(
            "the registry file's \"runtime\" is a string, not an array: write the path in "
            "brackets, \"runtime\": [",
            Quoted{registry.runtime_string}, "]");
      }
      return Words("the registry file's \"runtime\" is ", JsonKindInWords(registry.runtime_kind),
                   ", not an array");
    case RegistryProblem::kRuntimeEmpty:
      return "the registry file's \"runtime\" array is empty";
    case RegistryProblem::kFirstNotString:
      // This reads entries.front(), so this problem needs at least one recorded entry.
      return Words("the first element of the registry file's \"runtime\" array is ",
                   JsonKindInWords(registry.entries.front().kind), ", not a string");
    // kNone, and any value outside the enumeration, give an empty string; the header limits
    // callers to other problems.
    case RegistryProblem::kNone:
      break;
  }
  return "";
}

std::string OverriddenKeysInWords(const RegistryText& registry) {
  // overridden_keys counts the keys before the last, so the total is one more. With 1 overridden
  // it says 2 keys and "the earlier one"; with 2 it says 3 keys and "the first one".
  return Words("the registry file has ", registry.overridden_keys + 1,
               " \"runtime\" keys, and only the last one counts: ",
               registry.overridden_keys == 1 ? "the earlier one, " : "the first one, ",
               WhatTheKeyHeld(registry.first_key), ", is overridden");
}

}  // namespace openvr_api

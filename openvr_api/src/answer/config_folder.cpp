/*
 * Finds the user's configuration folder and returns it as a plain value, together with each
 * variable passed over and why, and the fallback when one was consulted, so that a caller can
 * explain the answer without tracing here.
 */
#include "answer/config_folder.h"

namespace openvr_api {

ConfigFolder UserConfigFolder() {
  ConfigFolder found;
  for (const platform::ConfigFolderVariable& variable : platform::ConfigFolderVariables()) {
    std::optional<std::string> value = platform::EnvironmentVariable(variable.name);
    if (value && platform::IsAbsolutePath(*value)) {
      found.path = platform::PathBelow(*value, variable.subfolder);
      found.variable = variable.name;
      return found;
    }
    using Why = PassedOverVariable::Why;
    PassedOverVariable& passed_over = found.passed_over[found.passed_over_count++];
    passed_over.name = variable.name;
    // An absolute value has already returned, so any value left here that is neither unset nor
    // empty is relative.
    passed_over.why = !value ? Why::kUnset : value->empty() ? Why::kEmpty : Why::kRelative;
    if (passed_over.why == Why::kRelative) {
      passed_over.value = std::move(*value);
    }
  }
  // The fallback is kept even when its base is missing or relative; path then stays empty.
  const platform::FallbackFolder& fallback =
      found.fallback.emplace(platform::FallbackConfigFolder());
  if (fallback.base && platform::IsAbsolutePath(*fallback.base)) {
    found.path = platform::PathBelow(*fallback.base, fallback.subfolder);
  }
  return found;
}

}  // namespace openvr_api

/*
 * Finds the user's configuration folder and writes the trace as it goes. Each of the platform's
 * variables is tried in order, and the first one with an absolute value wins. Only when none has
 * one is the platform's fallback used. Every variable passed over gets one trace line, and so does
 * a fallback that is missing or relative.
 */
#include "config_folder.h"

#include "other_registries.h"
#include "platform.h"

namespace openvr_api {
namespace {

// The folder: subfolder below an absolute base, named on the trace with where the base came
// from, and whose it is in a sandbox.
std::string ChosenFolder(std::string_view base, std::string_view subfolder, std::string_view source,
                         const Trace& trace) {
  std::string folder = Words(base, subfolder);
  if (trace.IsOn()) {
    // The sandbox is looked up only when tracing, because nothing but the trace line names it.
    const Sandbox sandbox = SandboxOfThisProcess();
    trace.Line("configuration folder: ", Quoted{folder}, " (from ", source, ")",
               sandbox.kind.empty() ? ""
                                    : Words(": the sandbox's own, of the ", sandbox.kind, " ",
                                            Escaped{sandbox.application}));
  }
  return folder;
}

}  // namespace

std::optional<std::string> UserConfigFolder(const Trace& trace) {
  for (const platform::ConfigFolderVariable& variable : platform::ConfigFolderVariables()) {
    const std::optional<std::string> value = platform::EnvironmentVariable(variable.name);
    if (!value) {
      trace.Line(variable.name, " is not set");
    } else if (value->empty()) {
      trace.Line(variable.name, " is set but empty, so it is ignored");
    } else if (!platform::IsAbsolutePath(*value)) {
      trace.Line(variable.name, " is ", Quoted{*value}, ", not an absolute path, so it is ignored");
    } else {
      // The first absolute value ends the search, so later variables are neither read nor traced.
      return ChosenFolder(*value, variable.subfolder, variable.name, trace);
    }
  }
  const platform::FallbackFolder fallback = platform::FallbackConfigFolder();
  if (!fallback.base) {
    // The system error is added only when its code is nonzero, since a base can be unknown without
    // one.
    trace.Line("no configuration folder: ", fallback.source, " is unknown",
               fallback.error.code == 0 ? "" : Words(": ", fallback.error));
    return std::nullopt;
  }
  if (!platform::IsAbsolutePath(*fallback.base)) {
    trace.Line("no configuration folder: ", fallback.source, " is ", Quoted{*fallback.base},
               ", not an absolute path");
    return std::nullopt;
  }
  // A relative fallback was refused above for the same reason as a relative variable.
  return ChosenFolder(*fallback.base, fallback.subfolder, fallback.source, trace);
}

}  // namespace openvr_api

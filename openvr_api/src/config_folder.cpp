#include "config_folder.h"

#include "other_registries.h"
#include "platform.h"

namespace openvr_api {
namespace {

// A configuration folder: subfolder below an absolute base, which came from source.
struct FolderFound {
  std::string_view base;
  std::string_view subfolder;
  std::string_view source;
};

// The folder, named on the trace with where its base came from, and whose it is in a sandbox.
std::string ChosenFolder(const FolderFound& found, const Trace& trace) {
  std::string folder(found.base);
  folder += found.subfolder;
  if (trace.IsOn()) {
    std::string whose;
    if (const Sandbox sandbox = SandboxOfThisProcess(); !sandbox.kind.empty()) {
      Append(whose, ": the sandbox's own, of the ");
      Append(whose, sandbox.kind);
      Append(whose, " ");
      Append(whose, Escaped{sandbox.application});
    }
    trace.Line("configuration folder: ", Quoted{folder}, " (from ", found.source, ")", whose);
  }
  return folder;
}

std::optional<std::string> FolderFromVariable(const platform::ConfigFolderVariable& variable,
                                              const Trace& trace) {
  const std::optional<std::string> value = platform::EnvironmentVariable(variable.name);
  if (!value) {
    trace.Line(variable.name, " is not set");
    return std::nullopt;
  }
  if (value->empty()) {
    trace.Line(variable.name, " is set but empty, so it is ignored");
    return std::nullopt;
  }
  if (!platform::IsAbsolutePath(*value)) {
    trace.Line(variable.name, " is ", Quoted{*value}, ", not an absolute path, so it is ignored");
    return std::nullopt;
  }
  return ChosenFolder({.base = *value, .subfolder = variable.subfolder, .source = variable.name},
                      trace);
}

}  // namespace

std::optional<std::string> UserConfigFolder(const Trace& trace) {
  for (const platform::ConfigFolderVariable& variable : platform::ConfigFolderVariables()) {
    if (std::optional<std::string> folder = FolderFromVariable(variable, trace)) {
      return folder;
    }
  }
  const platform::FallbackFolder fallback = platform::FallbackConfigFolder();
  if (!fallback.base) {
    if (fallback.error.code == 0) {
      trace.Line("no configuration folder: ", fallback.source, " is unknown");
    } else {
      trace.Line("no configuration folder: ", fallback.source, " is unknown: ", fallback.error);
    }
    return std::nullopt;
  }
  if (!platform::IsAbsolutePath(*fallback.base)) {
    trace.Line("no configuration folder: ", fallback.source, " is ", Quoted{*fallback.base},
               ", not an absolute path");
    return std::nullopt;
  }
  return ChosenFolder(
      {.base = *fallback.base, .subfolder = fallback.subfolder, .source = fallback.source}, trace);
}

}  // namespace openvr_api

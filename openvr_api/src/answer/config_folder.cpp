#include "answer/config_folder.h"

#include "platform/platform.h"
#include "trace/kept_quotes.h"

namespace openvr_api {
namespace {

// Says that a variable's value is passed over, and why it is not absolute when quotes show it.
void TraceRelativeValue(const char* name, const std::string& value, const Trace& trace) {
  if (!trace.IsOn()) {
    return;
  }
  const std::string quotes = KeptQuotes(
      value, platform::kWindows ? std::optional(CmdSet{name, "<folder>"}) : std::nullopt);
  trace.Line(name, " is ", Quoted{value}, ", not an absolute path, so it is ignored",
             quotes.empty() ? "" : Words(": ", quotes));
}

}  // namespace

std::optional<ConfigFolder> UserConfigFolder(const Trace& trace) {
  for (const platform::ConfigFolderVariable& variable : platform::ConfigFolderVariables()) {
    const std::optional<std::string> value = platform::EnvironmentVariable(variable.name);
    if (!value) {
      trace.Line(variable.name, " is not set");
    } else if (value->empty()) {
      trace.Line(variable.name, " is set but empty, so it is ignored");
    } else if (!platform::IsAbsolutePath(*value)) {
      TraceRelativeValue(variable.name, *value, trace);
    } else {
      return ConfigFolder{platform::PathBelow(*value, variable.subfolder), variable.name};
    }
  }
  const platform::FallbackFolder fallback = platform::FallbackConfigFolder();
  if (!fallback.base) {
    trace.Line("no configuration folder: ", fallback.source, " is unknown",
               fallback.error.code == 0 ? "" : Words(": ", fallback.error));
    return std::nullopt;
  }
  if (!platform::IsAbsolutePath(*fallback.base)) {
    trace.Line("no configuration folder: ", fallback.source, " is ", Quoted{*fallback.base},
               ", not an absolute path");
    return std::nullopt;
  }
  return ConfigFolder{platform::PathBelow(*fallback.base, fallback.subfolder), fallback.source};
}

}  // namespace openvr_api

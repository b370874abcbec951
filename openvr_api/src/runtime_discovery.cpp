#include "runtime_discovery.h"

#include "answer/config_folder.h"
#include "answer/registry.h"
#include "answer/registry_read.h"
#include "answer/runtime_folder.h"
#include "platform/platform.h"
#include "words/other_registries.h"
#include "words/registry_words.h"
#include "words/runtime_folder_words.h"
#include "words/sandbox.h"
#include "words/trust_words.h"

namespace openvr_api {
namespace {

using Result = platform::FileRead::Result;

std::optional<std::string> Override(const Trace& trace) {
  std::optional<std::string> value = platform::EnvironmentVariable("VR_OVERRIDE");
  if (!value) {
    trace.Line("VR_OVERRIDE is not set, so the registry is read");
    return std::nullopt;
  }
  if (value->empty()) {
    trace.Line("VR_OVERRIDE is set but empty, so it is ignored and the registry is read");
    return std::nullopt;
  }
  trace.Line("VR_OVERRIDE is set to ", Quoted{*value}, "; it is used and the registry is not read");
  return value;
}

// Whether path can be the runtime's folder; the trace says why not.
bool IsUsable(const std::string& path, PathSource source, const Trace& trace) {
  const std::optional<RuntimeFolderRefusal> refusal = WhyNotARuntimeFolder(path);
  if (refusal && trace.IsOn()) {
    trace.Line("the runtime path ", path.empty() ? "" : Words(Quoted{path}, " "),
               RuntimeFolderRefusalInWords(path, *refusal, source));
  }
  return !refusal;
}

// Says why a registry file that was not read cannot name a runtime.
void TraceUnread(const platform::FileRead& file, const std::string& path, const Trace& trace) {
  if (!trace.IsOn()) {
    return;
  }
  switch (file.result) {
    case Result::kMissing:
      if (const std::optional<std::string> target = platform::LinkTarget(path)) {
        trace.Line("the registry file is a symbolic link to ", Quoted{*target},
                   ", which does not exist: ", file.error);
      } else {
        trace.Line("the registry file does not exist: ", file.error);
      }
      break;
    case Result::kNotRegular:
      trace.Line("the registry file is ", FileTypeInWords(file.type), ", not a regular file");
      break;
    case Result::kUnreadable:
      // Without failed_at, the walk went through every folder on the way: the file itself failed.
      trace.Line("the registry file cannot be read: ",
                 file.search_denied ? SearchDeniedInWords(file.error, file.failed_at)
                 : file.failed_at.empty()
                     ? Words(file.error)
                     : Words(file.error, ", at ", Quoted{file.failed_at}, " on its path"));
      break;
    case Result::kTooLarge:
      trace.Line("the registry file holds ", file.size, " bytes, more than the limit of ",
                 kMaxRegistrySize, " (1 MiB), so it is not read");
      break;
    case Result::kUntrusted:
      for (const platform::Exposure& exposure : file.trust.refusals) {
        trace.Line("the registry file is not trusted: ", ExposureInWords(exposure));
      }
      break;
    case Result::kRead:
      break;
  }
}

// Names the entries after the first: those that are not used, when the first one is; otherwise
// each of them, and which could be used in its place once the entries before it are gone.
void TraceLaterEntries(const RegistryText& text, bool first_used, const Trace& trace) {
  if (text.entry_count <= 1 || !trace.IsOn()) {
    return;
  }
  const std::size_t more = text.entry_count - 1;
  const std::string_view runtimes =
      more == 1 ? " more runtime, which is" : " more runtimes, which are";
  const std::size_t unnamed = text.entry_count - text.entries.size();
  if (first_used) {
    std::string named;
    for (std::size_t i = 1; i < text.entries.size(); ++i) {
      const RuntimeEntry& entry = text.entries[i];
      Append(named, Words(i == 1 ? "entry " : ", entry ", i + 1,
                          entry.kind == JsonKind::kString
                              ? Words(" ", Quoted{entry.path})
                              : Words(" (", JsonKindInWords(entry.kind), ")")));
    }
    trace.Line("the registry file lists ", more, runtimes, " not used: ", named,
               unnamed > 0 ? Words(" and ", unnamed, " more") : "");
    return;
  }
  trace.Line("the registry file lists ", more, runtimes, " never used in place of the first");
  bool advised = false;
  for (std::size_t i = 1; i < text.entries.size(); ++i) {
    const RuntimeEntry& entry = text.entries[i];
    if (entry.kind != JsonKind::kString) {
      trace.Line("entry ", i + 1, " is ", JsonKindInWords(entry.kind), ", not a path");
    } else if (const std::optional<RuntimeFolderRefusal> refusal =
                   WhyNotARuntimeFolder(entry.path)) {
      trace.Line("entry ", i + 1, " ", Quoted{entry.path}, " ",
                 RuntimeFolderRefusalInWords(entry.path, *refusal, PathSource::kLaterEntry));
    } else {
      trace.Line("entry ", i + 1, " ", Quoted{entry.path},
                 advised ? " exists too"
                         : " exists: remove the entries before it, or register that runtime again");
      advised = true;
    }
  }
  if (unnamed > 0) {
    trace.Line(unnamed, unnamed == 1 ? " more entry is" : " more entries are", " not looked at");
  }
}

// The runtime that the registry at path, as read, names first, or why there is none.
std::optional<std::string> RegisteredRuntime(const std::string& path, const RegistryRead& read,
                                             const Trace& trace) {
  if (read.file.trust.warning && trace.IsOn()) {
    trace.Line(WarningInWords(*read.file.trust.warning));
  }
  if (read.file.result != Result::kRead) {
    TraceUnread(read.file, path, trace);
    return std::nullopt;
  }
  const RegistryText& text = read.text;
  if (text.overridden_keys > 0 && trace.IsOn()) {
    trace.Line(OverriddenKeysInWords(text));
  }
  if (text.problem != RegistryProblem::kNone) {
    // Worded only for the trace: a registry that is not JSON is decoded again to say where.
    if (trace.IsOn()) {
      trace.Line(RegistryProblemInWords(text, read.file.contents));
    }
    TraceLaterEntries(text, /*first_used=*/false, trace);
    return std::nullopt;
  }
  const std::string& runtime = text.entries.front().path;
  trace.Line("the registry file names the runtime ", Quoted{runtime}, " first");
  if (!IsUsable(runtime, PathSource::kRegistry, trace)) {
    TraceLaterEntries(text, /*first_used=*/false, trace);
    return std::nullopt;
  }
  // The runtime's folder is the runtime's own business, unlike the registry: on a drive mounted
  // for every user to write, it is still used.
  if (trace.IsOn() && platform::OthersMayChange(runtime)) {
    trace.Line(
        "the runtime folder may be changed by any user; it is used all the same, as it is "
        "the runtime's own, but anybody may change what the runtime runs");
  }
  TraceLaterEntries(text, /*first_used=*/true, trace);
  return runtime;
}

}  // namespace

std::optional<std::string> FindRuntime(const Trace& trace) {
  if (std::optional<std::string> value = Override(trace)) {
    return IsUsable(*value, PathSource::kOverride, trace) ? value : std::nullopt;
  }
  const std::optional<ConfigFolder> config_folder = UserConfigFolder(trace);
  if (!config_folder) {
    return std::nullopt;
  }
  const Sandbox sandbox = trace.IsOn() ? SandboxOfThisProcess() : Sandbox{};
  trace.Line("configuration folder: ", Quoted{config_folder->path}, " (from ",
             config_folder->source, ")",
             sandbox.kind == Sandbox::Kind::kNone
                 ? ""
                 : Words(": the sandbox's own, of the ", SandboxInWords(sandbox.kind), " ",
                         Escaped{sandbox.application}));
  const std::string registry = RegistryPath(config_folder->path);
  trace.Line("registry file: ", Quoted{registry});
  const RegistryRead read = ReadRegistry(registry, trace);
  std::optional<std::string> runtime = RegisteredRuntime(registry, read, trace);
  TraceOtherRegistries(registry, read, runtime, sandbox, trace);
  return runtime;
}

}  // namespace openvr_api

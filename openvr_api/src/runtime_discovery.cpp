/*
 * Finds the runtime's folder in one of two ways, each step told on the trace. FindRuntime tries
 * VR_OVERRIDE first; when it is set and not empty, that path alone decides the answer and the
 * registry is never read. Otherwise it locates the user's config folder, derives the registry path
 * from it and reads the file with ReadRegistry, tracing each wait pass. RegisteredRuntime then
 * takes the registry's first entry and checks it the same way an override is checked with
 * IsUsable.
 */
#include "runtime_discovery.h"

#include "answer/config_folder.h"
#include "answer/registry.h"
#include "answer/registry_read.h"
#include "answer/runtime_folder.h"
#include "platform/platform.h"
#include "words/bin_folder_words.h"
#include "words/config_folder_words.h"
#include "words/later_entries.h"
#include "words/other_registries.h"
#include "words/override_words.h"
#include "words/registry_file_words.h"
#include "words/registry_wait_words.h"
#include "words/registry_words.h"
#include "words/runtime_folder_words.h"
#include "words/sandbox.h"
#include "words/trust_words.h"

namespace openvr_api {
namespace {

using Result = platform::FileRead::Result;

// The value is traced before it is checked, so an empty VR_OVERRIDE is still reported even though
// it is treated like an unset one.
std::optional<std::string> Override(const Trace& trace) {
  std::optional<std::string> value = platform::EnvironmentVariable("VR_OVERRIDE");
  trace.Line([&] { return OverrideInWords(value); });
  if (!value || value->empty()) {
    return std::nullopt;
  }
  return value;
}

// Whether path can be the runtime's folder; the trace says why not.
bool IsUsable(const std::string& path, PathSource source, const Trace& trace) {
  const std::optional<RuntimeFolderRefusal> refusal = WhyNotARuntimeFolder(path);
  if (refusal) {
    trace.Line([&] { return RefusedRuntimePathInWords(path, *refusal, source); });
  }
  return !refusal;
}

// A runtime path that is used, which may be the runtime's bin folder or a folder in it: the trace
// names the folder that holds bin.
void TraceBinFolder(const std::string& path, PathSource source, const Trace& trace) {
  trace.Aside([&] {
    if (const std::optional<BinFolderPath> bin = BinFolderPathOf(path)) {
      trace.Line([&] { return BinFolderInWords(path, *bin, source); });
    }
  });
}

// The runtime that the registry at path, as read, names first, or why there is none.
std::optional<std::string> RegisteredRuntime(const std::string& path, const RegistryRead& read,
                                             const Trace& trace) {
  // The warning is traced before the result is looked at, so it appears even when the registry is
  // then refused as untrusted.
  if (read.file.trust.warning) {
    trace.Line([&] { return WarningInWords(*read.file.trust.warning); });
  }
  // This is tested before the general "not read" case so that each exposure that made the file
  // untrusted gets its own line, rather than one generic unread message.
  if (read.file.result == Result::kUntrusted) {
    for (const platform::Exposure& exposure : read.file.trust.refusals) {
      trace.Line([&] { return UntrustedRegistryInWords(exposure); });
    }
    return std::nullopt;
  }
  if (read.file.result != Result::kRead) {
    trace.Line([&] { return UnreadRegistryInWords(read.file, path); });
    return std::nullopt;
  }
  // From here on the file was read, so its parsed text is meaningful.
  const RegistryText& text = read.text;
  if (text.overridden_keys > 0) {
    trace.Line([&] { return OverriddenKeysInWords(text); });
  }
  if (text.problem != RegistryProblem::kNone) {
    // A registry that is not JSON is decoded again, to say where.
    trace.Line([&] { return RegistryProblemInWords(text, read.file.contents, path); });
    // With first_used false the later entries are reported as not taking the first one's place in
    // this answer.
    TraceLaterEntries(text, /*first_used=*/false, trace);
    return std::nullopt;
  }
  // Only the first entry is considered; front() needs entries to be non-empty, and it is reached
  // only once problem is kNone.
  const std::string& runtime = text.entries.front().path;
  trace.Line([&] { return FirstRuntimeInWords(runtime); });
  if (!IsUsable(runtime, PathSource::kRegistry, trace)) {
    TraceLaterEntries(text, /*first_used=*/false, trace);
    return std::nullopt;
  }
  TraceBinFolder(runtime, PathSource::kRegistry, trace);
  trace.Aside([&] {
    if (platform::OthersMayChange(runtime)) {
      trace.Line(OthersMayChangeRuntimeFolderInWords());
    }
  });
  // first_used true: the later entries are reported only as ones that the first one shadows.
  TraceLaterEntries(text, /*first_used=*/true, trace);
  return runtime;
}

}  // namespace

std::optional<std::string> FindRuntime(const Trace& trace) {
  if (std::optional<std::string> value = Override(trace)) {
    // A refused override ends discovery with nullopt; it does not fall back to the registry.
    if (!IsUsable(*value, PathSource::kOverride, trace)) {
      return std::nullopt;
    }
    TraceBinFolder(*value, PathSource::kOverride, trace);
    return value;
  }
  const ConfigFolder config_folder = UserConfigFolder();
  for (const PassedOverVariable& variable : config_folder.PassedOver()) {
    trace.Line([&] { return PassedOverInWords(variable); });
  }
  // Without a config folder there is no registry path, so the fallback that was passed over is
  // named instead.
  if (!config_folder.path) {
    trace.Line([&] { return NoConfigFolderInWords(*config_folder.fallback); });
    return std::nullopt;
  }
  // Stays default-constructed unless the trace's aside runs, and the config-folder line reads it
  // just after.
  Sandbox sandbox;
  trace.Aside([&] { sandbox = SandboxOfThisProcess(); });
  trace.Line([&] { return ConfigFolderInWords(config_folder, sandbox); });
  const std::string registry = RegistryPath(*config_folder.path);
  trace.Line([&] { return RegistryFileInWords(registry); });
  const RegistryRead read = ReadRegistry(registry, [&trace](const WaitPass& pass) {
    trace.Line([&] { return WaitPassInWords(pass); });
  });
  if (read.wait) {
    trace.Line([&] { return WaitEndInWords(*read.wait); });
  }
  // The other registries are looked at only after the answer is known, so their report can compare
  // against it.
  std::optional<std::string> runtime = RegisteredRuntime(registry, read, trace);
  trace.Aside([&] { TraceOtherRegistries(registry, read, runtime, sandbox, trace); });
  return runtime;
}

}  // namespace openvr_api

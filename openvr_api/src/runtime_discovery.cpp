#include "runtime_discovery.h"

#include <utility>
#include <variant>

#include "config_folder.h"
#include "platform.h"
#include "registry.h"
#include "registry_read.h"
#include "runtime_folder.h"

namespace openvr_api {
namespace {

// What a path names (runtime_folder.h), beside the descriptions below.
using openvr_api::Describe;

// One handler per kind of a variant, for std::visit.
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

std::string_view Describe(JsonType type) {
  switch (type) {
    case JsonType::kObject:
      return "an object";
    case JsonType::kArray:
      return "an array";
    case JsonType::kString:
      return "a string";
    case JsonType::kNumber:
      return "a number";
    case JsonType::kBoolean:
      return "a boolean";
    case JsonType::kNull:
      break;
  }
  return "null";
}

std::string_view Describe(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf16LittleEndian:
      return "UTF-16 (little endian)";
    case TextEncoding::kUtf16BigEndian:
      return "UTF-16 (big endian)";
    case TextEncoding::kUtf32LittleEndian:
      return "UTF-32 (little endian)";
    case TextEncoding::kUtf32BigEndian:
      break;
  }
  return "UTF-32 (big endian)";
}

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

// Says why a registry file that was not read cannot name a runtime.
void TraceUnread(const platform::FileContents& file, const Trace& trace) {
  std::visit(
      Overloaded{
          [](const platform::FileRead&) {},
          [&trace](const platform::FileMissing& missing) {
            trace.Line("the registry file does not exist: ", missing.error);
          },
          [&trace](const platform::FileNotRegular& other) {
            trace.Line("the registry file is ", Describe(other.type), ", not a regular file");
          },
          [&trace](const platform::FileUnreadable& unreadable) {
            trace.Line("the registry file cannot be read: ", unreadable.error);
          },
          [&trace](const platform::FileTooLarge& large) {
            trace.Line("the registry file holds ", large.size, " bytes, more than the limit of ",
                       kMaxRegistrySize, " (1 MiB), so it is not read");
          },
      },
      file);
}

// Says that an earlier "runtime" key was overridden, and what it named.
void TraceOverridden(const registry::OverriddenKeys& overridden, const Trace& trace) {
  if (overridden.count == 0) {
    return;
  }
  const std::size_t keys = overridden.count + 1;
  const char* const which = overridden.count == 1 ? "the earlier one" : "the first one";
  constexpr std::string_view kLead = " \"runtime\" keys, and only the last one counts: ";
  if (overridden.type != JsonType::kArray) {
    trace.Line("the registry file has ", keys, kLead, which, ", which is ",
               Describe(overridden.type), ", is overridden");
  } else if (!overridden.first_type) {
    trace.Line("the registry file has ", keys, kLead, which,
               ", which is an empty array, is overridden");
  } else if (*overridden.first_type != JsonType::kString) {
    trace.Line("the registry file has ", keys, kLead, which, ", whose first entry is ",
               Describe(*overridden.first_type), ", is overridden");
  } else {
    trace.Line("the registry file has ", keys, kLead, which, ", which names ",
               Quoted{overridden.first}, " first, is overridden");
  }
}

// " more runtime, which is" or " more runtimes, which are".
std::string_view MoreRuntimes(std::size_t count) {
  return count == 1 ? " more runtime, which is" : " more runtimes, which are";
}

// Names the entries after a used first one, which are not used.
void TraceUnusedLaterEntries(const registry::LaterEntries& later, const Trace& trace) {
  if (later.count == 0 || !trace.IsOn()) {
    return;
  }
  std::string named;
  std::size_t number = 2;
  for (const registry::LaterEntry& entry : later.named) {
    Append(named, number == 2 ? "entry " : ", entry ");
    Append(named, static_cast<std::uint64_t>(number++));
    if (entry.type == JsonType::kString) {
      Append(named, " ");
      Append(named, Quoted{entry.path});
    } else {
      Append(named, " (");
      Append(named, Describe(entry.type));
      Append(named, ")");
    }
  }
  if (later.count > later.named.size()) {
    Append(named, " and ");
    Append(named, static_cast<std::uint64_t>(later.count - later.named.size()));
    Append(named, " more");
  }
  trace.Line("the registry file lists ", later.count, MoreRuntimes(later.count),
             " not used: ", named);
}

// Names the entries after a refused first one, and which of them could be used in its place
// once the entries before it are gone.
void TraceLaterEntriesAfterRefusal(const registry::LaterEntries& later, const Trace& trace) {
  if (later.count == 0 || !trace.IsOn()) {
    return;
  }
  trace.Line("the registry file lists ", later.count, MoreRuntimes(later.count),
             " never used in place of the first");
  bool advised = false;
  std::size_t number = 2;
  for (const registry::LaterEntry& entry : later.named) {
    if (entry.type != JsonType::kString) {
      trace.Line("entry ", number, " is ", Describe(entry.type), ", not a path");
    } else if (const std::optional<std::string> refusal =
                   RuntimeFolderRefusal(entry.path, PathSource::kRegistry)) {
      trace.Line("entry ", number, " ", Quoted{entry.path}, " ", *refusal);
    } else if (!advised) {
      trace.Line("entry ", number, " ", Quoted{entry.path},
                 " exists: remove the entries before it, or register that runtime again");
      advised = true;
    } else {
      trace.Line("entry ", number, " ", Quoted{entry.path}, " exists too");
    }
    ++number;
  }
  if (const std::size_t rest = later.count - later.named.size(); rest > 0) {
    trace.Line(rest, rest == 1 ? " more entry is" : " more entries are", " not looked at");
  }
}

// The runtime that the registry names first, or why there is none.
std::optional<std::string> RuntimeNamed(RegisteredRuntime registered, const Trace& trace) {
  return std::visit(
      Overloaded{
          [&trace](registry::Found& found) -> std::optional<std::string> {
            TraceOverridden(found.overridden, trace);
            trace.Line("the registry file names the runtime ", Quoted{found.runtime}, " first");
            if (!IsRuntimeFolder(found.runtime, PathSource::kRegistry, trace)) {
              TraceLaterEntriesAfterRefusal(found.later, trace);
              return std::nullopt;
            }
            TraceUnusedLaterEntries(found.later, trace);
            return std::move(found.runtime);
          },
          [&trace](const registry::NotUtf8& other) -> std::optional<std::string> {
            trace.Line("the registry file is encoded in ", Describe(other.encoding),
                       ", but it must be UTF-8");
            return std::nullopt;
          },
          [&trace](const registry::InvalidJson& invalid) -> std::optional<std::string> {
            trace.Line("the registry file is not valid JSON: ", Escaped{invalid.error});
            return std::nullopt;
          },
          [&trace](const registry::NotAnObject& other) -> std::optional<std::string> {
            trace.Line("the registry file holds ", Describe(other.found), ", not a JSON object");
            return std::nullopt;
          },
          [&trace](const registry::NoRuntimeKey&) -> std::optional<std::string> {
            trace.Line("the registry file has no \"runtime\" key");
            return std::nullopt;
          },
          [&trace](const registry::RuntimeNotAnArray& other) -> std::optional<std::string> {
            TraceOverridden(other.overridden, trace);
            trace.Line("the registry file's \"runtime\" is ", Describe(other.found),
                       ", not an array");
            return std::nullopt;
          },
          [&trace](const registry::RuntimeEmpty& empty) -> std::optional<std::string> {
            TraceOverridden(empty.overridden, trace);
            trace.Line("the registry file's \"runtime\" array is empty");
            return std::nullopt;
          },
          [&trace](const registry::FirstNotAString& other) -> std::optional<std::string> {
            TraceOverridden(other.overridden, trace);
            trace.Line("the first element of the registry file's \"runtime\" array is ",
                       Describe(other.found), ", not a string");
            TraceLaterEntriesAfterRefusal(other.later, trace);
            return std::nullopt;
          },
      },
      registered);
}

std::optional<std::string> RuntimeInRegistryFile(const std::string& config_folder,
                                                 const Trace& trace) {
  RegistryRead read = ReadRegistry(config_folder, trace);
  if (!read.registered) {
    TraceUnread(read.file, trace);
    return std::nullopt;
  }
  if (std::get<platform::FileRead>(read.file).contents.empty()) {
    trace.Line("the registry file is empty");
    return std::nullopt;
  }
  return RuntimeNamed(std::move(*read.registered), trace);
}

std::optional<std::string> RegisteredRuntimePath(const Trace& trace) {
  const std::optional<std::string> config_folder = UserConfigFolder(trace);
  if (!config_folder) {
    return std::nullopt;
  }
  trace.Line("registry file: ", Quoted{RegistryPath(*config_folder)});
  return RuntimeInRegistryFile(*config_folder, trace);
}

}  // namespace

std::optional<std::string> FindRuntime(const Trace& trace) {
  if (std::optional<std::string> value = Override(trace)) {
    if (!IsRuntimeFolder(*value, PathSource::kOverride, trace)) {
      return std::nullopt;
    }
    return value;
  }
  return RegisteredRuntimePath(trace);
}

}  // namespace openvr_api

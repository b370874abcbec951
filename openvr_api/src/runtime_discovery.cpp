#include "runtime_discovery.h"

#include <utility>
#include <variant>

#include "config_folder.h"
#include "platform.h"
#include "registry.h"
#include "registry_read.h"

namespace openvr_api {
namespace {

using platform::FileType;

// One handler per kind of a variant, for std::visit.
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

std::string_view Describe(FileType type) {
  switch (type) {
    case FileType::kRegularFile:
      return "a regular file";
    case FileType::kDirectory:
      return "a directory";
    case FileType::kNamedPipe:
      return "a named pipe";
    case FileType::kCharacterDevice:
      return "a character device";
    case FileType::kBlockDevice:
      return "a block device";
    case FileType::kSocket:
      return "a socket";
    case FileType::kOther:
      break;
  }
  return "an unknown kind of file";
}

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

// The runtime that the registry names first, or why there is none.
std::optional<std::string> RuntimeNamed(RegisteredRuntime registered, const Trace& trace) {
  return std::visit(
      Overloaded{
          [&trace](registry::Found& found) -> std::optional<std::string> {
            trace.Line("the registry file names the runtime ", Quoted{found.runtime}, " first");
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
            trace.Line("the registry file's \"runtime\" is ", Describe(other.found),
                       ", not an array");
            return std::nullopt;
          },
          [&trace](const registry::RuntimeEmpty&) -> std::optional<std::string> {
            trace.Line("the registry file's \"runtime\" array is empty");
            return std::nullopt;
          },
          [&trace](const registry::FirstNotAString& other) -> std::optional<std::string> {
            trace.Line("the first element of the registry file's \"runtime\" array is ",
                       Describe(other.found), ", not a string");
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

bool IsRuntimeFolder(const std::string& path, const Trace& trace) {
  if (path.empty()) {
    trace.Line("the runtime path is empty, so it is refused");
    return false;
  }
  // The answer is one line: a line break would make it two, or, at the end, be cut off by the
  // shell's $(...) and name another folder.
  if (const std::size_t line_break = path.find_first_of("\n\r"); line_break != std::string::npos) {
    trace.Line("the runtime path ", Quoted{path}, " holds a line break at byte ", line_break,
               ", so it is refused: the answer must be one line");
    return false;
  }
  // A NUL inside the path would silently cut it short for every C caller.
  if (const std::size_t nul = path.find('\0'); nul != std::string::npos) {
    trace.Line("the runtime path ", Quoted{path}, " holds a NUL character at byte ", nul,
               ", so it is refused");
    return false;
  }
  if (!platform::IsAbsolutePath(path)) {
    trace.Line("the runtime path ", Quoted{path},
               " is not an absolute path, so it is refused: it would depend on the working "
               "directory");
    return false;
  }
  const platform::PathType found = platform::TypeOfPath(path);
  if (!found.type) {
    trace.Line("the runtime path ", Quoted{path}, " is not an existing directory: ", found.error);
    return false;
  }
  if (*found.type != FileType::kDirectory) {
    trace.Line("the runtime path ", Quoted{path}, " is ", Describe(*found.type),
               ", not a directory, so it is refused");
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> FindRuntime(const Trace& trace) {
  std::optional<std::string> candidate = Override(trace);
  if (!candidate) {
    candidate = RegisteredRuntimePath(trace);
  }
  if (!candidate || !IsRuntimeFolder(*candidate, trace)) {
    return std::nullopt;
  }
  return candidate;
}

}  // namespace openvr_api

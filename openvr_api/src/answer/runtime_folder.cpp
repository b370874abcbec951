#include "answer/runtime_folder.h"

namespace openvr_api {

std::optional<RuntimeFolderRefusal> WhyNotARuntimeFolder(const std::string& path) {
  using Kind = RuntimeFolderRefusal::Kind;
  if (path.empty()) {
    return RuntimeFolderRefusal{.kind = Kind::kEmpty};
  }
  // Anywhere, even at the end: the shell's $(...) would cut it off there and name another folder.
  if (const std::size_t line_break = path.find_first_of("\n\r"); line_break != std::string::npos) {
    return RuntimeFolderRefusal{.kind = Kind::kLineBreak, .position = line_break};
  }
  if (const std::size_t nul = path.find('\0'); nul != std::string::npos) {
    return RuntimeFolderRefusal{.kind = Kind::kNul, .position = nul};
  }
  if (!platform::IsAbsolutePath(path)) {
    return RuntimeFolderRefusal{.kind = Kind::kNotAbsolute};
  }
  // Windows finds such a folder without the last characters, but every path below it keeps
  // them, so nothing in the runtime could be opened.
  if (platform::SystemTrimsPath(path)) {
    return RuntimeFolderRefusal{.kind = Kind::kTrimmedBySystem};
  }
  const platform::PathType found = platform::TypeOfPath(path);
  if (found.type == platform::FileType::kDirectory) {
    return std::nullopt;
  }
  return RuntimeFolderRefusal{.kind = found.type ? Kind::kNotADirectory : Kind::kNotFound,
                              .found = found};
}

}  // namespace openvr_api

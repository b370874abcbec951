// Whether a path can be reported as the runtime's folder, and, when it cannot, why, in words that
// tell the user what to change.
#ifndef OPENVR_API_RUNTIME_FOLDER_H
#define OPENVR_API_RUNTIME_FOLDER_H

#include <optional>
#include <string>
#include <string_view>

#include "platform.h"

namespace openvr_api {

// What a path names, in words: "a regular file", "a directory", ...
std::string_view FileTypeInWords(platform::FileType type);

// Where a runtime path came from: the advice for a refused one depends on it. The registry's later
// entries get none of their own: the first one's covers them.
enum class PathSource { kOverride, kRegistry, kLaterEntry };

// Why path cannot be the runtime's folder, in words that follow the quoted path on the trace
// ("is not an absolute path, so it is refused: ..."), or nullopt when it can: it is absolute,
// names an existing directory as written, and holds no line break or NUL.
std::optional<std::string> WhyNotARuntimeFolder(const std::string& path, PathSource source);

}  // namespace openvr_api

#endif  // OPENVR_API_RUNTIME_FOLDER_H

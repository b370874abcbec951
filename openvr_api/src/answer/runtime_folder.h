// Whether a path can be reported as the runtime's folder, and, when it cannot, why: a value that
// runtime_folder_words.cpp words for the trace.
#ifndef OPENVR_API_RUNTIME_FOLDER_H
#define OPENVR_API_RUNTIME_FOLDER_H

#include <cstddef>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace openvr_api {

// Why a path cannot be the runtime's folder.
struct RuntimeFolderRefusal {
  enum class Kind {
    kEmpty,
    kLineBreak,        // at byte position: the answer would be two lines
    kNul,              // at byte position: it would cut the path short for every C caller
    kNotAbsolute,      // its meaning would depend on the working directory
    kTrimmedBySystem,  // the system drops its last characters when it looks it up
    kNotADirectory,    // something else is there (found.type)
    kNotFound,         // the system's look found nothing there, or failed (found)
  };
  Kind kind;
  std::size_t position = 0;
  platform::PathType found{};  // kNotADirectory, kNotFound: what the system's look found
};

// Why path cannot be the runtime's folder, or nullopt when it can: it is absolute, names an
// existing directory as written, and holds no line break or NUL.
std::optional<RuntimeFolderRefusal> WhyNotARuntimeFolder(const std::string& path);

}  // namespace openvr_api

#endif  // OPENVR_API_RUNTIME_FOLDER_H

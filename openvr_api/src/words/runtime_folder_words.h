// The trace's words for a refused runtime path, with what the path itself shows of the likely
// mistake, and for a folder on a path that this user may not search.
#ifndef OPENVR_API_RUNTIME_FOLDER_WORDS_H
#define OPENVR_API_RUNTIME_FOLDER_WORDS_H

#include <string>
#include <string_view>

#include "answer/runtime_folder.h"
#include "platform/platform.h"

namespace openvr_api {

// The error, and that this user may not search folder (no x permission), which it comes from.
std::string SearchDeniedInWords(platform::SystemError error, const std::string& folder);

// Where a runtime path came from: the advice for a refused one depends on it. The registry's later
// entries get none of their own: the first one's covers them.
enum class PathSource { kOverride, kRegistry, kLaterEntry };

// Why path was refused, in words that follow the quoted path on the trace ("is not an absolute
// path, so it is refused: ..."): the likely mistake, when the path shows one (a ~ or a variable
// that nothing expanded, quotes kept around it, a Windows path on Linux, spaces at its ends,
// single backslashes in JSON), and what mends it. For a path that does not exist, where it gives
// out, and, but for later entries, the same path below the other of /home and /var/home, or its
// first missing part in other letter case. A hint may look at the file system.
std::string RuntimeFolderRefusalInWords(const std::string& path,
                                        const RuntimeFolderRefusal& refusal, PathSource source);

// The same as a line of the trace: "the runtime path "..." is not an absolute path, ...".
std::string RefusedRuntimePathInWords(const std::string& path, const RuntimeFolderRefusal& refusal,
                                      PathSource source);

// The line of the trace for a runtime folder that any user may change, which is used all the same.
std::string_view OthersMayChangeRuntimeFolderInWords();

}  // namespace openvr_api

#endif  // OPENVR_API_RUNTIME_FOLDER_WORDS_H

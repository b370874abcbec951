// A runtime path that may name a folder inside the runtime, its bin folder or a platform folder
// in that, rather than the runtime's own folder; and the trace's words for it.
#ifndef OPENVR_API_BIN_FOLDER_WORDS_H
#define OPENVR_API_BIN_FOLDER_WORDS_H

#include <optional>
#include <string>
#include <string_view>

#include "words/runtime_folder_words.h"

namespace openvr_api {

// Where a runtime path lies, if it is inside the runtime's bin folder.
struct BinFolderPath {
  std::string runtime_folder;    // the folder that holds that bin folder, as the path writes it
  bool platform_folder = false;  // the path names a platform folder in bin, not bin itself
};

// Where path lies when its last folder is named bin, or is a platform folder (linux64, linux32,
// win64, win32) directly in one, in any letter case on Windows, separators at its end ignored;
// nullopt for any other path, and for a bin folder at a root, which no runtime holds. Looks only
// at the path.
std::optional<BinFolderPath> BinFolderPathOf(std::string_view path);

// A line of the trace for a runtime path that BinFolderPathOf places: if it is the runtime's bin
// folder, or a platform folder in it, the folder to name is the one that holds bin.
std::string BinFolderInWords(const std::string& path, const BinFolderPath& bin, PathSource source);

}  // namespace openvr_api

#endif  // OPENVR_API_BIN_FOLDER_WORDS_H

// The trace's words for how the configuration folder was found, or why there is none.
#ifndef OPENVR_API_CONFIG_FOLDER_WORDS_H
#define OPENVR_API_CONFIG_FOLDER_WORDS_H

#include <string>
#include <string_view>

#include "answer/config_folder.h"
#include "words/sandbox.h"

namespace openvr_api {

// A variable passed over, as a line of the trace: "XDG_CONFIG_HOME is not set", ...
std::string PassedOverInWords(const PassedOverVariable& variable);

// Where a folder found came from: the variable's name, or the fallback's source ("the home folder
// in the password database").
std::string_view ConfigFolderSourceInWords(const ConfigFolder& folder);

// A folder found, as a line of the trace, with where it came from and, in a sandbox, whose it
// is: "configuration folder: "/home/user/.config" (from HOME)".
std::string ConfigFolderInWords(const ConfigFolder& folder, const Sandbox& sandbox);

// Why there is no folder, as a line of the trace: "no configuration folder: ...". Only when the
// fallback gave none.
std::string NoConfigFolderInWords(const platform::FallbackFolder& fallback);

}  // namespace openvr_api

#endif  // OPENVR_API_CONFIG_FOLDER_WORDS_H

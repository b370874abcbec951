// The trace's words for a registry saved in UTF-16 or UTF-32: the encoding, and the command that
// saves the file again as UTF-8.
#ifndef OPENVR_API_ENCODING_WORDS_H
#define OPENVR_API_ENCODING_WORDS_H

#include <string>
#include <string_view>

#include "answer/registry.h"

namespace openvr_api {

// "UTF-16 (little endian)", ...
std::string_view EncodingInWords(OtherEncoding encoding);

// What saves the registry at registry_path, which is in encoding, again as UTF-8, in words that
// follow "it must be UTF-8: ": on Windows a PowerShell command that runs in Windows PowerShell 5.1
// and in PowerShell 7, on Linux an iconv command.
std::string SaveAsUtf8InWords(OtherEncoding encoding, const std::string& registry_path);

}  // namespace openvr_api

#endif  // OPENVR_API_ENCODING_WORDS_H

// The trace's words for the registry as a file: where it is, and why it was not read.
#ifndef OPENVR_API_REGISTRY_FILE_WORDS_H
#define OPENVR_API_REGISTRY_FILE_WORDS_H

#include <string>

#include "platform/platform.h"

namespace openvr_api {

// "registry file: "/home/user/.config/openvr/openvrpaths.vrpath"".
std::string RegistryFileInWords(const std::string& path);

// Why the registry file at path was not read, as a line of the trace: "the registry file does
// not exist: ...". For a file neither read nor untrusted; a missing one is looked at again, for
// a symbolic link that points nowhere.
std::string UnreadRegistryInWords(const platform::FileRead& file, const std::string& path);

// One of the reasons why a registry file is not trusted, as a line of the trace.
std::string UntrustedRegistryInWords(const platform::Exposure& exposure);

}  // namespace openvr_api

#endif  // OPENVR_API_REGISTRY_FILE_WORDS_H

// Reading the registry file while other programs may be rewriting it.
#ifndef OPENVR_API_REGISTRY_READ_H
#define OPENVR_API_REGISTRY_READ_H

#include <string>

#include "platform.h"
#include "registry.h"
#include "trace.h"

namespace openvr_api {

// The registry file as last read, and what its text says when it could be read.
struct RegistryRead {
  platform::FileRead file;
  RegistryText text;  // when file.result is kRead
};

// Reads the registry file at path once, and parses it when it could be read.
RegistryRead ReadRegistryOnce(const std::string& path, platform::Trust trust);

// Reads the registry file at path. Programs that register or switch
// runtimes rewrite it, maybe just then. So when what is read is missing, empty, not valid JSON,
// changed while it was read, or held by another program, and the file system shows that a
// program may be at work on it (the file or its folder changed a moment ago, say; an empty file
// shows it in itself), the file is read again until it settles: until it is valid JSON that did
// not change while it was read. A registry whose folder is missing is final at once.
// It is read again as soon as something changes in its folder, and after growing pauses.
// The wait gives up when the file has not changed for half a second, and after one second in
// all. Otherwise what was read is final at once. Each wait goes on the trace.
RegistryRead ReadRegistry(const std::string& path, const Trace& trace);

}  // namespace openvr_api

#endif  // OPENVR_API_REGISTRY_READ_H

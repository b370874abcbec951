// Reading the registry file while other programs may be rewriting it.
#ifndef OPENVR_API_REGISTRY_READ_H
#define OPENVR_API_REGISTRY_READ_H

#include <string>

#include "answer/registry.h"
#include "platform/platform.h"
#include "trace/trace.h"

namespace openvr_api {

// The registry file as last read, and what its text says when it could be read.
struct RegistryRead {
  platform::FileRead file;
  RegistryText text;  // when file.result is kRead
};

// Reads the registry file at path once, and parses it when it could be read.
RegistryRead ReadRegistryOnce(const std::string& path, platform::Trust trust);

// Reads the registry file at path, and reads it again while a program may be writing it:
// programs that register or switch runtimes rewrite it, maybe just when a launcher asks. Each
// wait goes on the trace.
RegistryRead ReadRegistry(const std::string& path, const Trace& trace);

}  // namespace openvr_api

#endif  // OPENVR_API_REGISTRY_READ_H

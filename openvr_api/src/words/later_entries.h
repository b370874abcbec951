// The registry's entries after the first, which only the trace names.
#ifndef OPENVR_API_LATER_ENTRIES_H
#define OPENVR_API_LATER_ENTRIES_H

#include "answer/registry.h"
#include "trace/trace.h"

namespace openvr_api {

// Names the entries after the first on the trace: those that are not used, when the first one is
// (first_used); otherwise each of them, and which could be used in its place once the entries
// before it are gone, which looks at the file system.
void TraceLaterEntries(const RegistryText& text, bool first_used, const Trace& trace);

}  // namespace openvr_api

#endif  // OPENVR_API_LATER_ENTRIES_H

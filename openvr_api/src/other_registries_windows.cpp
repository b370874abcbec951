/*
 * On Windows only near-miss names are traced; the sandbox goes unused.
 */
#include "other_registries.h"

namespace openvr_api {

void TraceOtherRegistries(const std::string& registry_path, const Sandbox& /*sandbox*/,
                          const Trace& trace) {
  if (!trace.IsOn()) {
    return;
  }
  TraceNearMissNames(registry_path, trace);
}

}  // namespace openvr_api

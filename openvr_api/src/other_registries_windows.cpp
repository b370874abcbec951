#include "other_registries.h"

namespace openvr_api {

void TraceOtherRegistries(const std::string& /*registry_path*/,
                          const std::optional<std::string>& /*runtime*/, const Sandbox& /*sandbox*/,
                          const Trace& /*trace*/) {}

}  // namespace openvr_api

/*
 * Turns the VR_OVERRIDE value into one trace line: unset or empty leaves the registry in charge,
 * and any other value replaces it.
 */
#include "words/override_words.h"

#include "trace/text.h"

namespace openvr_api {

std::string OverrideInWords(const std::optional<std::string>& value) {
  if (!value) {
    return "VR_OVERRIDE is not set, so the registry is read";
  }
  if (value->empty()) {
    return "VR_OVERRIDE is set but empty, so it is ignored and the registry is read";
  }
  return Words("VR_OVERRIDE is set to ", Quoted{*value},
               "; it is used and the registry is not read");
}

}  // namespace openvr_api

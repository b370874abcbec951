// Which folder holds the current user's per-application settings.
#ifndef OPENVR_API_CONFIG_FOLDER_H
#define OPENVR_API_CONFIG_FOLDER_H

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "platform/platform.h"

namespace openvr_api {

// A variable that may name the configuration folder and was passed over, and why.
struct PassedOverVariable {
  enum class Why { kUnset, kEmpty, kRelative };
  const char* name = nullptr;
  Why why = Why::kUnset;
  std::string value{};  // kRelative
};

// The configuration folder, and how it was found.
struct ConfigFolder {
  std::optional<std::string> path;
  // The variable that named it; null when the fallback did, or nothing did.
  const char* variable = nullptr;
  // The variables passed over on the way, in the platform's order.
  std::array<PassedOverVariable, platform::kConfigFolderVariableCount> passed_over{};
  std::size_t passed_over_count = 0;
  // The fallback, when no variable named a folder: its base, or why there is none.
  std::optional<platform::FallbackFolder> fallback{};

  std::span<const PassedOverVariable> PassedOver() const {
    return std::span(passed_over).first(passed_over_count);
  }
};

// The first of the platform's variables that names an absolute folder, else the platform's
// fallback; no path when there is none. An empty or relative value is passed over: a relative
// one would make the answer depend on the working directory.
ConfigFolder UserConfigFolder();

}  // namespace openvr_api

#endif  // OPENVR_API_CONFIG_FOLDER_H

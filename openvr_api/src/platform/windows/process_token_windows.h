// The process's user and the groups its token lists, as the trust rule needs them. Windows only.
#ifndef OPENVR_API_PROCESS_TOKEN_WINDOWS_H
#define OPENVR_API_PROCESS_TOKEN_WINDOWS_H

#include <windows.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/system_error.h"
#include "platform/windows/sid_kinds_windows.h"

namespace openvr_api::platform {

// The token's user and groups, read once; accounts() points into them.
class ProcessToken {
 public:
  // nullopt when the token cannot be read, with why in error.
  static std::optional<ProcessToken> Read(SystemError& error);

  // The SIDs point into the buffers, which a copy would not share; a move keeps them in place.
  ProcessToken(const ProcessToken&) = delete;
  ProcessToken& operator=(const ProcessToken&) = delete;
  ProcessToken(ProcessToken&&) = default;
  ProcessToken& operator=(ProcessToken&&) = default;
  ~ProcessToken() = default;

  Accounts accounts() const;

 private:
  ProcessToken() = default;

  std::vector<std::byte> user_;    // TOKEN_USER, and the SID it points to
  std::vector<std::byte> groups_;  // TOKEN_GROUPS, and the SIDs they point to
};

}  // namespace openvr_api::platform

#endif  // OPENVR_API_PROCESS_TOKEN_WINDOWS_H

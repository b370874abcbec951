// An error code of the operating system.
#ifndef OPENVR_API_SYSTEM_ERROR_H
#define OPENVR_API_SYSTEM_ERROR_H

namespace openvr_api::platform {

// errno on Linux, GetLastError() on Windows.
struct SystemError {
  unsigned long code = 0;
};

}  // namespace openvr_api::platform

#endif  // OPENVR_API_SYSTEM_ERROR_H

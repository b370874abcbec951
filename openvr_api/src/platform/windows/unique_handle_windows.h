// A Windows handle that is closed when it goes. Windows only.
#ifndef OPENVR_API_UNIQUE_HANDLE_WINDOWS_H
#define OPENVR_API_UNIQUE_HANDLE_WINDOWS_H

#include <windows.h>

#include <memory>

namespace openvr_api::platform {

using UniqueHandle = std::unique_ptr<void, decltype(&::CloseHandle)>;

// Owns handle; INVALID_HANDLE_VALUE, which functions such as CreateFileW return on failure, is
// held as none.
inline UniqueHandle OwnHandle(HANDLE handle) {
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle, &::CloseHandle);
}

}  // namespace openvr_api::platform

#endif  // OPENVR_API_UNIQUE_HANDLE_WINDOWS_H

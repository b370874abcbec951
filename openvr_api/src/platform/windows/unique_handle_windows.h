// A Windows handle that is closed when it goes, and memory that the system allocated for the
// caller, freed when it goes. Windows only.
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

// What a call allocated with LocalAlloc for the caller (FormatMessageW's text, a SID's string).
using LocalMemory = std::unique_ptr<void, decltype(&::LocalFree)>;
inline LocalMemory OwnLocal(void* memory) { return LocalMemory(memory, &::LocalFree); }

}  // namespace openvr_api::platform

#endif  // OPENVR_API_UNIQUE_HANDLE_WINDOWS_H

// What the tool says on standard error when the library reports no runtime.
#ifndef VR_RUNTIME_PATH_NO_RUNTIME_MESSAGE_H
#define VR_RUNTIME_PATH_NO_RUNTIME_MESSAGE_H

// Our own library explains its search when asked to, but never in a privileged process; another
// library may not know how. The tool reads no variable, so the words hold whether the trace is on
// or not.
#if defined(VR_RUNTIME_PATH_OWN_LIBRARY)
inline constexpr bool kOwnLibrary = true;
inline constexpr const char* kNoRuntime =
    "vr-runtime-path: no OpenVR runtime found (with OPENVR_API_DEBUG=1 the library says where it "
    "looked)\n";
#else
inline constexpr bool kOwnLibrary = false;
inline constexpr const char* kNoRuntime = "vr-runtime-path: no OpenVR runtime found\n";
#endif

// The line, with its newline: on Linux, in a set-user-ID, set-group-ID or otherwise privileged
// process (what glibc calls secure mode, which Windows does not have), it says that our library
// writes no trace there.
const char* NoRuntimeMessage();

#endif  // VR_RUNTIME_PATH_NO_RUNTIME_MESSAGE_H

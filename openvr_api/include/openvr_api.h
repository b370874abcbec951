/* Public interface of the openvr_api library: where the OpenVR runtime is installed. */
#ifndef OPENVR_API_H
#define OPENVR_API_H

#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(OPENVR_API_BUILDING)
#define OPENVR_API_EXPORT __declspec(dllexport)
#else
#define OPENVR_API_EXPORT __declspec(dllimport)
#endif
#elif defined(OPENVR_API_BUILDING)
#define OPENVR_API_EXPORT __attribute__((visibility("default")))
#else
#define OPENVR_API_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Finds the OpenVR runtime registered for the current user.
 *
 * On success returns true and stores the path's length in bytes plus one (room for its NUL)
 * in *required_size, unless required_size is null. The path and its NUL are copied into
 * buffer only when they fit in buffer_size bytes; when they do not, an empty string is
 * written instead, never a truncated path. A null buffer or a buffer_size of 0 only asks for
 * the size.
 *
 * On failure (no runtime registered, or the registered path is not an existing absolute
 * directory, or it holds a line break) returns false and writes to neither buffer nor
 * *required_size.
 *
 * The path is UTF-8. Each call reads the environment and the registry anew: calls from several
 * threads at once are safe while no thread changes the environment. A call may wait up to about
 * a second for another program to finish writing the registry: when the registry is empty,
 * changes while it is read, is held by another program (Windows), or is missing or not valid
 * JSON and changed a moment ago. With OPENVR_API_DEBUG set, a call writes
 * its trace to standard error (on Windows also to the debugger), with SIGPIPE blocked in the
 * calling thread while it writes. A thread that another cancels (pthread_cancel) meanwhile is
 * not cancelled inside the call: the request acts at its next cancellation point after it. The
 * function is not async-signal-safe.
 */
OPENVR_API_EXPORT bool VR_GetRuntimePath(char* buffer, uint32_t buffer_size,
                                         uint32_t* required_size);

#ifdef __cplusplus
}
#endif

#endif /* OPENVR_API_H */
